// The page's module under Node.js against the native program: each input
// run through runFile() (as the page's worker runs it) and through the
// native zentrimo with the same options in a folder of its own, every
// written file compared: the result table, tidy, JSON, RDML (its document)
// and the report, and the exit status and lines.
//
//   node web/test/node.test.mjs [--list] [--options "VALUES"] MODULE_JS NATIVE_ZENTRIMO INPUT...
//
// Every file must be equal byte for byte. Where one is not, the test says
// how: the first place where words or whole numbers differ, or else how many
// numbers differ only in their last digits (and with --list, each one), as
// the C libraries' elementary functions would make them differ were the
// fits not using their own (fit/portableMath.h).

import { createRequire } from "node:module";
import { spawnSync } from "node:child_process";
import { inflateRawSync } from "node:zlib";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

// --list, and --options "VALUES" (the command line's values for both runs,
// separated by spaces, e.g. "--efficiency gene").
const args = process.argv.slice(2);
let list = false;
let extra = [];
while (args[0] === "--list" || args[0] === "--options") {
  if (args.shift() === "--list") list = true;
  else extra = args.shift().split(" ").filter((v) => v !== "");
}
const [moduleFile, nativeGiven, ...inputs] = args;
if (!nativeGiven || inputs.length === 0) {
  console.error('usage: node node.test.mjs [--list] [--options "VALUES"] MODULE_JS NATIVE_ZENTRIMO INPUT...');
  process.exit(64);
}
const native = resolve(nativeGiven);  // run in folders of its own
const here = dirname(fileURLToPath(import.meta.url));
const runFile = new Function(readFileSync(join(here, "../page/runFile.js"), "utf8") + "\nreturn runFile;")();
const createZentrimo = createRequire(import.meta.url)(resolve(moduleFile));
// The WebAssembly handed over as the page's worker hands it over (the
// loader's own fetch() fails under Node.js).
const wasmBinary = readFileSync(resolve(moduleFile).replace(/\.js$/, ".wasm"));
const m = await createZentrimo({ wasmBinary, print: () => {}, printErr: () => {} });
// The module makes any uncaught error its own, printing its whole source
// line; this test reports its own errors.
process.removeAllListeners("uncaughtException");
process.removeAllListeners("unhandledRejection");

const formats = ["table", "tidy", "json", "rdml"];
const options = (name) => ["--jobs", "1", "--report", name.replace(/\.[^.]*$/, "") + ".report.html", ...extra];

// The native program's files and lines for one format, in a new folder.
function nativeRun(input, format) {
  const folder = mkdtempSync(join(tmpdir(), "zentrimo-native-"));
  try {
    const name = basename(input);
    writeFileSync(join(folder, name), readFileSync(input));
    const run = spawnSync(native, [...options(name), "--format", format, "--", name], { cwd: folder, stdio: ["ignore", "ignore", "pipe"] });
    if (run.error) throw new Error(`${native} cannot be run: ${run.error.message}`);
    const status = run.status;
    const stderr = run.stderr.toString();
    const files = new Map();
    for (const file of readdirSync(folder)) if (file !== name) files.set(file, readFileSync(join(folder, file)));
    return { status, stderr, files };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The numbers of a line, and the line with each replaced by "#".
const numberPattern = /-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g;
function split(line) {
  return { shape: line.replace(numberPattern, "#"), values: line.match(numberPattern) || [] };
}
// One unit of the last printed digit of `text`.
function lastDigitUnit(text) {
  const [mantissa, exponent = "0"] = text.toLowerCase().split("e");
  const point = mantissa.indexOf(".");
  const decimals = point < 0 ? 0 : mantissa.length - point - 1;
  return Math.pow(10, Number(exponent) - decimals);
}
const wholeNumber = (text) => /^-?\d+$/.test(text);
// Whether two printed numbers differ only in the C libraries' last bits.
function lastDigits(v, w) {
  if (wholeNumber(v) && wholeNumber(w)) return false;
  const p = Number(v);
  const q = Number(w);
  const difference = Math.abs(p - q);
  return difference <= 1.000001 * Math.max(lastDigitUnit(v), lastDigitUnit(w)) ||
    difference <= 1e-12 * Math.max(Math.abs(p), Math.abs(q)) ||
    (Math.abs(p) <= 4.5e-16 && Math.abs(q) <= 4.5e-16);
}
// The differing numbers of two texts, or the first place where they differ
// in anything else.
function numberDifferences(a, b) {
  const linesA = a.split("\n");
  const linesB = b.split("\n");
  if (linesA.length !== linesB.length) return { words: `${linesA.length} lines against ${linesB.length}` };
  const found = [];
  for (let k = 0; k < linesA.length; k++) {
    if (linesA[k] === linesB[k]) continue;
    const x = split(linesA[k]);
    const y = split(linesB[k]);
    if (x.shape !== y.shape || x.values.length !== y.values.length) return { words: `line ${k + 1}: ${linesA[k].slice(0, 200)}` };
    for (let i = 0; i < x.values.length; i++) {
      const v = x.values[i];
      const w = y.values[i];
      if (v === w) continue;
      if (!lastDigits(v, w)) return { words: `line ${k + 1}: ${v} against ${w}` };
      const relative = Math.abs(Number(v) - Number(w)) / Math.max(Math.abs(Number(v)), Math.abs(Number(w)));
      found.push({ line: k + 1, browser: v, native: w, relative });
    }
  }
  return { found };
}
// The document of an RDML archive (its one member, deflated or stored).
function rdmlDocument(zip) {
  let end = zip.length - 22;
  while (end >= 0 && zip.readUInt32LE(end) !== 0x06054b50) end--;
  if (end < 0) return null;
  const central = zip.readUInt32LE(end + 16);
  const method = zip.readUInt16LE(central + 10);
  const size = zip.readUInt32LE(central + 20);
  const local = zip.readUInt32LE(central + 42);
  const start = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
  const data = zip.subarray(start, start + size);
  return method === 8 ? inflateRawSync(data) : data;
}
// How `got` compares with `expected`: null when the same, else a problem
// (a string) or the list of last-digit differences.
function compareFile(file, got, expected) {
  if (got.equals(expected)) return { found: [] };
  if (file.endsWith(".rdml")) {
    const a = rdmlDocument(got);
    const b = rdmlDocument(expected);
    if (!a || !b) return { words: "not an archive" };
    if (a.equals(b)) return { found: [], note: "same document, other archive bytes" };
    return numberDifferences(a.toString(), b.toString());
  }
  return numberDifferences(got.toString(), expected.toString());
}

let failed = false;
for (const input of inputs) {
  const name = basename(input);
  const bytes = readFileSync(input);
  const { message } = runFile(m, { name, bytes: bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length), options: options(name), formats });
  const browserFiles = new Map(message.files.map((f) => [f.name, Buffer.from(f.bytes)]));
  const seen = new Set();
  for (const format of formats) {
    const own = nativeRun(input, format);
    const problems = [];
    const notes = [];
    if (format === "table") {
      if (own.status !== message.status) problems.push(`status ${message.status}, native ${own.status}`);
      if (own.stderr !== message.stderr) problems.push(`lines differ: ${JSON.stringify(message.stderr.slice(0, 300))} against ${JSON.stringify(own.stderr.slice(0, 300))}`);
    }
    for (const [file, expected] of own.files) {
      // The report names the result it goes with: the table's run's.
      if (file.endsWith(".report.html") && format !== "table") continue;
      seen.add(file);
      const got = browserFiles.get(file);
      if (!got) {
        problems.push(`${file}: not written`);
        continue;
      }
      const result = compareFile(file, got, expected);
      if (result.words) {
        problems.push(`${file}: differs (${result.words})`);
      } else if (result.found.length) {
        const largest = Math.max(...result.found.map((d) => d.relative));
        problems.push(`${file}: ${result.found.length} numbers differ in their last digits, largest relative ${largest.toExponential(1)}`);
        if (list) for (const d of result.found) notes.push(`  line ${d.line}: ${d.browser} (native ${d.native})`);
      } else if (result.note) {
        problems.push(`${file}: ${result.note}`);
      }
    }
    console.log(`${problems.length ? "FAIL" : "ok  "} ${name} ${format}${problems.length ? ": " + problems.join("; ") : ""}`);
    for (const note of notes) console.log(`     ${note}`);
    if (problems.length) failed = true;
  }
  for (const file of browserFiles.keys()) {
    if (!seen.has(file)) {
      console.log(`FAIL ${name}: ${file} written only in the browser`);
      failed = true;
    }
  }
}
process.exit(failed ? 1 : 0);
