// The page's memory per reaction: the WebAssembly heap its module reaches on
// plates of N reactions, the run the page makes (every result format and the
// report, one thread), each plate in a new module (a heap never shrinks).
//
//   node bench/web-memory.mjs MODULE_JS PLATE [REACTIONS...]
//
// MODULE_JS is build-wasm/web/zentrimo_web.js (scripts/build-web.sh), PLATE a
// plate table whose columns are repeated, each copy's samples renamed, to
// make plates of REACTIONS samples (default 10000 50000 100000); the page's
// module takes such a plate as the page does (web/page/runFile.js). Prints
// per plate its size, the heap reached, the heap per 1000 reactions and per
// byte of the file, the exit status and the seconds.
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const [moduleFile, plate, ...sizes] = process.argv.slice(2);
if (!plate) {
  console.error("usage: node bench/web-memory.mjs MODULE_JS PLATE [REACTIONS...]");
  process.exit(64);
}
const reactions = sizes.length ? sizes.map(Number) : [10000, 50000, 100000];
const here = dirname(fileURLToPath(import.meta.url));
const runFile = new Function(readFileSync(join(here, "../web/page/runFile.js"), "utf8") + "\nreturn runFile;")();
const createZentrimo = createRequire(import.meta.url)(resolve(moduleFile));
const wasmBinary = readFileSync(resolve(moduleFile).replace(/\.js$/, ".wasm"));

// `count` samples from the plate's columns, repeated; copy c's sample names
// start with "R<c>_".
function repeatedPlate(count) {
  const rows = readFileSync(plate, "latin1").split(/\r?\n/).filter((line) => line !== "").map((line) => line.split("\t"));
  const width = rows[0].length - 1;
  const lines = rows.map((row, i) => {
    const cells = [row[0]];
    for (let k = 0; k < count; k++) {
      const c = Math.floor(k / width);
      const cell = row[1 + (k % width)];
      cells.push(i === 0 ? `R${c}_${cell}` : cell);
    }
    return cells.join("\t");
  });
  return Buffer.from(lines.join("\n") + "\n", "latin1");
}

console.log("reactions  file MB  heap MB  heap MB per 1000  heap bytes per file byte  status  seconds");
for (const count of reactions) {
  const bytes = repeatedPlate(count);
  const m = await createZentrimo({ wasmBinary, print: () => {}, printErr: () => {} });
  const start = Date.now();
  let status;
  try {
    ({ message: { status } } = runFile(m, {
      name: "plate.tsv",
      bytes: bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length),
      options: ["--jobs", "1"],
      formats: ["table", "tidy", "json", "rdml", "report"],
    }));
  } catch (error) {
    status = `fault: ${error.message ?? error}`;
  }
  const heap = m.HEAPU8.length;
  console.log(`${String(count).padStart(9)}  ${(bytes.length / 1e6).toFixed(1).padStart(7)}  ` +
              `${(heap / 2 ** 20).toFixed(0).padStart(7)}  ${(heap / 2 ** 20 / (count / 1000)).toFixed(1).padStart(16)}  ` +
              `${(heap / bytes.length).toFixed(1).padStart(24)}  ${String(status).padStart(6)}  ` +
              `${((Date.now() - start) / 1000).toFixed(0).padStart(7)}`);
}
