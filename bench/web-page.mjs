// The page's speed in headless Chromium against the native program on one
// plate (reps384 for BENCHMARKS.md):
//
//   node bench/web-page.mjs PAGE PLATE NATIVE_ZENTRIMO [REPEATS]
//
// 1. The analysis alone: the page's module in a worker made as the page makes
//    it, one file run as the native `zentrimo --jobs 1 -q -o R PLATE` runs
//    it (the result table only); the module compiled beforehand. Native: the
//    same command. Best and median of REPEATS (default 5) each.
// 2. What a person waits for: a click on Analyse until the page shows the
//    report, with every download made (table, tidy, JSON, RDML, report);
//    the first click includes compiling the module.
// Uses puppeteer-core from web/test (scripts/install-deps.sh installs it).
import { createRequire } from "node:module";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, copyFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const [pageFile, plate, native, repeatsText = "5"] = process.argv.slice(2);
if (!native) {
  console.error("usage: node bench/web-page.mjs PAGE PLATE NATIVE_ZENTRIMO [REPEATS]");
  process.exit(64);
}
const repeats = Number(repeatsText);
const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, "../web/test/package.json"));
const puppeteer = require("puppeteer-core");
const summary = (times) => {
  const sorted = [...times].sort((a, b) => a - b);
  return `best ${sorted[0].toFixed(3)} s, median ${sorted[Math.floor(sorted.length / 2)].toFixed(3)} s`;
};

const scratch = mkdtempSync(join(tmpdir(), "zentrimo-bench-"));
try {
  const name = basename(plate);
  copyFileSync(plate, join(scratch, name));
  const nativeTimes = [];
  for (let k = 0; k < repeats; k++) {
    const start = process.hrtime.bigint();
    const run = spawnSync(resolve(native), ["--jobs", "1", "-q", "-o", "r.tsv", name], { cwd: scratch });
    nativeTimes.push(Number(process.hrtime.bigint() - start) / 1e9);
    if (run.status !== 0) throw new Error(`native run ended with ${run.status}`);
  }

  const browser = await puppeteer.launch({
    executablePath: process.env.ZENTRIMO_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: join(scratch, "profile"),
    args: ["--no-sandbox", "--disable-gpu"],
  });
  try {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(resolve(pageFile)).href);
    const input = await page.$("#files");
    await input.uploadFile(join(scratch, name));

    // 1. The module alone, in a worker of its own.
    const moduleTimes = await page.evaluate(async (repeats) => {
      const file = document.getElementById("files").files[0];
      const text = (id) => document.getElementById(id).textContent;
      // As the page makes its worker.
      const code = "const zentrimoWasm = \"" + text("wasm").trim() + "\";\n" + text("engine") + "\n" + text("worker");
      const worker = new Worker(URL.createObjectURL(new Blob([code], { type: "text/javascript" })));
      const run = (options, formats) => new Promise(async (done) => {
        const bytes = await file.arrayBuffer();
        const start = performance.now();
        worker.onmessage = (e) => { if (e.data.type === "done") done([(performance.now() - start) / 1000, e.data.status]); };
        worker.postMessage({ name: file.name, bytes, options, formats }, [bytes]);
      });
      await run(["--jobs", "1", "-q"], []);  // compiles the module
      const times = [];
      for (let k = 0; k < repeats; k++) {
        const [seconds, status] = await run(["--jobs", "1", "-q", "-o", "r.tsv"], []);
        if (status !== 0) throw new Error("status " + status);
        times.push(seconds);
      }
      worker.terminate();
      return times;
    }, repeats);

    // 2. The page as a person uses it.
    const clicks = [];
    for (let k = 0; k < repeats; k++) {
      const start = Date.now();
      await page.click("#analyse");
      await page.waitForFunction(() => document.body.dataset.state === "done" && document.querySelector("iframe.report"), { timeout: 300000 });
      clicks.push((Date.now() - start) / 1000);
    }
    const ratio = Math.min(...moduleTimes) / Math.min(...nativeTimes);
    console.log(`${name}: native --jobs 1 -q -o: ${summary(nativeTimes)}`);
    console.log(`${name}: page's module in Chromium, same run: ${summary(moduleTimes)} (${ratio.toFixed(2)}x native)`);
    console.log(`${name}: Analyse to report with every download: first ${clicks[0].toFixed(3)} s (compiles the module), then ${summary(clicks.slice(1))}`);
  } finally {
    await browser.close();
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
