// The page's module under Node.js against the native program: each input
// run through runFile() (as the page's worker runs it) and through the
// native zentrimo with the same options in a folder of its own, every
// written file compared byte for byte: the result table, tidy, JSON, RDML
// and the report.
//
//   node web/test/node.test.mjs MODULE_JS NATIVE_ZENTRIMO INPUT...
//
// A file that differs is shown with its first differing line, and the run
// fails. With --numbers, files that differ only in numbers are compared
// number by number instead: the printed numbers may differ by one unit in
// their last digit and the tidy table's full-precision numbers by 1e-12
// relative (the C libraries' exp, log and pow differ in the last bit on rare
// arguments); each such difference is listed, and anything beyond fails.
import { createRequire } from "node:module";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const args = process.argv.slice(2);
const numbers = args.includes("--numbers");
const [moduleFile, native, ...inputs] = args.filter((a) => a !== "--numbers");
if (!native || inputs.length === 0) {
  console.error("usage: node node.test.mjs [--numbers] MODULE_JS NATIVE_ZENTRIMO INPUT...");
  process.exit(64);
}
const here = dirname(fileURLToPath(import.meta.url));
const runFile = new Function(readFileSync(join(here, "../page/runFile.js"), "utf8") + "\nreturn runFile;")();
const createZentrimo = createRequire(import.meta.url)(resolve(moduleFile));
const m = await createZentrimo({ print: () => {}, printErr: () => {} });

const formats = ["table", "tidy", "json", "rdml"];
const options = (name) => ["--jobs", "1", "--report", name.replace(/\.[^.]*$/, "") + ".report.html"];

// The native program's files and lines for one format, in a new folder.
function nativeRun(input, format) {
  const folder = mkdtempSync(join(tmpdir(), "zentrimo-native-"));
  try {
    const name = basename(input);
    writeFileSync(join(folder, name), readFileSync(input));
    const run = spawnSync(native, [...options(name), "--format", format, "--", name], { cwd: folder, stdio: ["ignore", "ignore", "pipe"] });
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
// The number differences between two texts of the same shape, or a line
// whose words differ.
function numberDifferences(a, b, fullPrecision) {
  const linesA = a.split("\n");
  const linesB = b.split("\n");
  if (linesA.length !== linesB.length) return { words: `${linesA.length} lines against ${linesB.length}` };
  const found = [];
  for (let k = 0; k < linesA.length; k++) {
    if (linesA[k] === linesB[k]) continue;
    const x = split(linesA[k]);
    const y = split(linesB[k]);
    if (x.shape !== y.shape || x.values.length !== y.values.length) return { words: `line ${k + 1}: ${linesA[k].slice(0, 200)}` };
    x.values.forEach((v, i) => {
      const w = y.values[i];
      if (v === w) return;
      const p = Number(v);
      const q = Number(w);
      const relative = Math.abs(p - q) / Math.max(Math.abs(p), Math.abs(q));
      const allowed = fullPrecision ? relative <= 1e-12 : Math.abs(p - q) <= 1.000001 * Math.max(lastDigitUnit(v), lastDigitUnit(w));
      found.push({ line: k + 1, browser: v, native: w, relative, allowed });
    });
  }
  return { found };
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
      } else if (!got.equals(expected)) {
        const zip = file.endsWith(".rdml");
        const diff = !numbers || zip ? null : numberDifferences(got.toString(), expected.toString(), file.endsWith(".tidy.tsv"));
        if (!diff || diff.words) {
          problems.push(`${file}: differs${diff ? " (" + diff.words + ")" : ""}`);
        } else {
          for (const d of diff.found) {
            console.log(`  ${name}: ${file} line ${d.line}: ${d.browser} (native ${d.native}), relative ${d.relative.toExponential(1)}`);
            if (!d.allowed) problems.push(`${file} line ${d.line}: ${d.browser} against ${d.native}`);
          }
        }
      }
    }
    console.log(`${problems.length ? "FAIL" : "ok  "} ${name} ${format}${problems.length ? ": " + problems.join("; ") : ""}`);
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
