// Makes the one offline page: the page's HTML with its style, its script, the
// worker's script, the program's module loader and its WebAssembly (gzip,
// in base64) put in place, and the project's LICENSE and NOTICES as the
// About dialog's text, so that the page needs no other file and fetches
// nothing.
//
//   node web/assemble.mjs MODULE_JS VERSION OUTPUT_HTML    (MODULE.wasm beside MODULE_JS)
//
// Fails when a script would end its <script> block early, or when the page
// outgrows what a person downloads without noticing (3 MB).
import { readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const [moduleFile, version, output] = process.argv.slice(2);
if (!output) {
  console.error("usage: node assemble.mjs MODULE_JS VERSION OUTPUT_HTML");
  process.exit(64);
}
const pageDir = join(dirname(fileURLToPath(import.meta.url)), "page");
const read = (name) => readFileSync(join(pageDir, name), "utf8");

const parts = {
  "/*STYLE*/": read("page.css"),
  "/*ENGINE*/": readFileSync(moduleFile, "utf8"),
  // Compressed, the module is a third of its size; the worker inflates it
  // with the browser's own DecompressionStream.
  "/*WASM*/": gzipSync(readFileSync(moduleFile.replace(/\.js$/, ".wasm")), { level: 9 }).toString("base64"),
  "/*WORKER*/": read("runFile.js") + read("worker.js"),
  // The program's option data (made from its table of options) first: the
  // page's script reads it.
  "/*PAGE*/": read("options.js") + read("page.js"),
};
// The licence and the notices of other projects' code, shown by the page's
// About dialog, as text inside <pre>.
const escapeHtml = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const topDir = join(pageDir, "..", "..");
let page = read("zentrimo.html").replaceAll("@VERSION@", version);
for (const [mark, name] of [["@LICENSE@", "LICENSE"], ["@NOTICES@", "NOTICES"]]) {
  if (!page.includes(mark)) {
    console.error(`assemble: the page has no ${mark}`);
    process.exit(1);
  }
  const text = escapeHtml(readFileSync(join(topDir, name), "utf8"));
  page = page.replace(mark, () => text);
}
for (const [mark, text] of Object.entries(parts)) {
  if (mark !== "/*STYLE*/" && /<\/script|<!--/i.test(text)) {
    console.error(`assemble: ${mark} holds "</script" or "<!--", which would end its block early`);
    process.exit(1);
  }
  if (!page.includes(mark)) {
    console.error(`assemble: the page has no ${mark}`);
    process.exit(1);
  }
  // A function, so that "$&" and the like in the text stay as they are.
  page = page.replace(mark, () => text);
}
const limit = 3 * 1024 * 1024;
const size = Buffer.byteLength(page);
if (size >= limit) {
  console.error(`assemble: the page is ${size} bytes, over the ${limit} a page may have`);
  process.exit(1);
}
mkdirSync(dirname(output), { recursive: true });
writeFileSync(output, page);
console.log(`${output}: ${(size / 1e6).toFixed(2)} MB`);
