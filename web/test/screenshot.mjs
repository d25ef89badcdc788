// The page after analysing one plate, as a picture (docs/web.png):
//
//   node web/test/screenshot.mjs PAGE PLATE OUTPUT_PNG [HEIGHT]
//
// A 1280-pixel-wide window; the picture is HEIGHT pixels tall (default
// 1300), from the top of the page: the choices, the program's lines, the
// downloads and the beginning of the report.
import puppeteer from "puppeteer-core";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [pageFile, plate, output, heightText = "1300"] = process.argv.slice(2);
if (!output) {
  console.error("usage: node web/test/screenshot.mjs PAGE PLATE OUTPUT_PNG [HEIGHT]");
  process.exit(64);
}
const profile = mkdtempSync(join(tmpdir(), "zentrimo-shot-"));
const browser = await puppeteer.launch({
  executablePath: process.env.ZENTRIMO_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir: profile,
  args: ["--no-sandbox", "--disable-gpu", "--hide-scrollbars"],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: Number(heightText) });
  await page.goto(pathToFileURL(resolve(pageFile)).href);
  await (await page.$("#files")).uploadFile(resolve(plate));
  await page.click("#analyse");
  await page.waitForFunction(() => document.body.dataset.state === "done" && document.querySelector("iframe.report"), { timeout: 120000 });
  // From the top (the page scrolls to its results when they come), with
  // the report's pictures drawn.
  await page.evaluate(() => window.scrollTo(0, 0));
  await new Promise((done) => setTimeout(done, 500));
  await page.screenshot({ path: output });
  console.log(`${output}: the page after analysing ${plate}`);
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
