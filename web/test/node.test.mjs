// The page's module under Node.js against the native program: each input
// run through runFile() (as the page's worker runs it) and through the
// native zentrimo with the same options in a folder of its own, every
// written file compared: the result table, tidy, JSON, RDML (its document)
// and the report, and the exit status and lines. And the quantification's
// choices the page reads from each file before its run (readChoices()):
// every target, sample and annotation value the native run's JSON result
// names, no other, in the same order, and every name its quantification
// table uses.
//
//   node web/test/node.test.mjs [--options "VALUES"] MODULE_JS NATIVE_ZENTRIMO INPUT...
//
// Every file must be equal byte for byte; where one is not, the test shows
// the first line where it differs. The fits use their own elementary
// functions (fit/portableMath.h), so no C library can make them differ.

import { createRequire } from "node:module";
import { spawnSync } from "node:child_process";
import { inflateRawSync } from "node:zlib";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

// --options "VALUES": the command line's values for both runs, separated by
// spaces, e.g. "--efficiency gene".
const args = process.argv.slice(2);
let extra = [];
if (args[0] === "--options") {
  args.shift();
  extra = args.shift().split(" ").filter((v) => v !== "");
}
const [moduleFile, nativeGiven, ...inputs] = args;
if (!nativeGiven || inputs.length === 0) {
  console.error('usage: node node.test.mjs [--options "VALUES"] MODULE_JS NATIVE_ZENTRIMO INPUT...');
  process.exit(64);
}
const native = resolve(nativeGiven);  // run in folders of its own
const here = dirname(fileURLToPath(import.meta.url));
const { runFile, readChoices } = new Function(readFileSync(join(here, "../page/runFile.js"), "utf8") +
  "\nreturn { runFile, readChoices };")();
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
// The page asks for the report beside the results ("report" among the
// formats); the native program names it as the page's module does.
const options = ["--jobs", "1", ...extra];
const nativeOptions = (name) => ["--jobs", "1", "--report", name.replace(/\.[^.]*$/, "") + ".report.html", ...extra];

// The native program's files and lines for one format, in a new folder.
function nativeRun(input, format) {
  const folder = mkdtempSync(join(tmpdir(), "zentrimo-native-"));
  try {
    const name = basename(input);
    writeFileSync(join(folder, name), readFileSync(input));
    const run = spawnSync(native, [...nativeOptions(name), "--format", format, "--", name], { cwd: folder, stdio: ["ignore", "ignore", "pipe"] });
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

// The targets and samples the native quantification table names, as
// [["targets", name], ["samples", name], ...].
function quantNames(input) {
  const folder = mkdtempSync(join(tmpdir(), "zentrimo-quant-"));
  try {
    const name = basename(input);
    writeFileSync(join(folder, name), readFileSync(input));
    spawnSync(native, ["-q", "--jobs", "1", "--efficiency", "gene", "--quant", "q.tsv", "--", name], { cwd: folder, stdio: "ignore" });
    let table = "";
    try { table = readFileSync(join(folder, "q.tsv"), "utf8"); } catch (e) { return []; }
    const names = [];
    for (const line of table.split("\n").slice(1)) {
      if (line === "") continue;
      const [target, sample] = line.split("\t");
      if (target) names.push(["targets", target]);
      if (sample) names.push(["samples", sample]);
    }
    return names;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The choices the native JSON result names, as the page's reading must
// offer them: each sample's target (its gene where the export names none),
// sample (its id, else the sample part of its group: the group after its
// gene and "_") and annotations, each once, in file order.
function jsonChoices(jsonBytes) {
  const choices = { targets: [], samples: [], annotations: {} };
  const add = (list, value) => {
    if (value && !list.includes(value)) list.push(value);
  };
  const samplePart = (group) => {
    const gene = group.indexOf("_");
    return gene >= 0 && group.length > gene + 1 ? group.slice(gene + 1) : group;
  };
  for (const s of JSON.parse(jsonBytes.toString()).samples) {
    add(choices.targets, s.target || s.gene);
    add(choices.samples, s.sample_id || samplePart(s.replicate_group));
    for (const [property, value] of Object.entries(s.annotations || {})) {
      add(choices.annotations[property] ??= [], value);
    }
  }
  return choices;
}

// Where two texts first differ: the line, in the browser's and the native
// program's words.
function firstDifference(a, b) {
  const linesA = a.split("\n");
  const linesB = b.split("\n");
  let k = 0;
  while (k < linesA.length && linesA[k] === linesB[k]) k++;
  const shown = (line) => JSON.stringify((line ?? "(no line)").slice(0, 200));
  return `line ${k + 1}: ${shown(linesA[k])} against ${shown(linesB[k])}`;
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
// Null when `got` equals `expected` byte for byte, else where they differ
// (for an RDML archive, in its document when the documents differ).
function compareFile(file, got, expected) {
  if (got.equals(expected)) return null;
  if (file.endsWith(".rdml")) {
    const a = rdmlDocument(got);
    const b = rdmlDocument(expected);
    if (!a || !b) return "not an archive";
    if (a.equals(b)) return "same document, other archive bytes";
    return firstDifference(a.toString(), b.toString());
  }
  return firstDifference(got.toString(), expected.toString());
}

let failed = false;
for (const input of inputs) {
  const name = basename(input);
  const bytes = readFileSync(input);
  const { message } = runFile(m, { name, bytes: bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length), options, formats: [...formats, "report"] });
  const browserFiles = new Map(message.files.map((f) => [f.name, Buffer.from(f.bytes)]));
  const seen = new Set();
  let nativeJson = null;
  for (const format of formats) {
    const own = nativeRun(input, format);
    if (format === "json") nativeJson = own.files.get(name.replace(/\.[^.]*$/, "") + ".json") ?? null;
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
        continue;
      }
      const difference = compareFile(file, got, expected);
      if (difference) problems.push(`${file}: differs (${difference})`);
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
  // The page's quantification choices, read before the run, are the
  // names the run's JSON result gives, and name every target and sample the
  // quantification itself names (the module follows the program's naming
  // rule).
  if (nativeJson) {
    const { choices } = readChoices(m, { name, bytes: bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length), options });
    const problems = [];
    if (!choices || choices.problem) {
      problems.push(`not read: ${choices ? choices.problem : "no memory"}`);
    } else {
      const want = jsonChoices(nativeJson);
      for (const kind of ["targets", "samples", "annotations"]) {
        if (JSON.stringify(choices[kind]) !== JSON.stringify(want[kind])) {
          problems.push(`${kind} ${JSON.stringify(choices[kind]).slice(0, 200)}, the JSON result's ${JSON.stringify(want[kind]).slice(0, 200)}`);
        }
      }
      const missing = quantNames(input).filter(([kind, value]) => !choices[kind].includes(value));
      if (missing.length) problems.push("not offered " + JSON.stringify(missing.slice(0, 5)));
    }
    console.log(`${problems.length ? "FAIL" : "ok  "} ${name} choices${problems.length ? ": " + problems.join("; ") : ""}`);
    if (problems.length) failed = true;
  }
}
process.exit(failed ? 1 : 0);
