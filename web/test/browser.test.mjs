// Browser test of the offline page (web/dist/zentrimo.html): the page run in
// the machine's Chromium must give the native program's results, show its
// refusals with the program's own words, show the project's licence and
// notices behind its About link, and reach nothing outside itself.
//
//   node web/test/browser.test.mjs PAGE NATIVE_ZENTRIMO PLATE_DIR
//
// PAGE is the page's file (opened as file://), NATIVE_ZENTRIMO the program
// built for this machine, PLATE_DIR a folder with boggy.tsv. It prints one
// line per check ("ok - ..." or "not ok - ..." with what differed), then
// "N passed, N failed", and exits 1 when a check failed or the run stopped.
//
// Every request is recorded through the DevTools protocol on every session the
// browser opens (the page, its Web Worker, frames), attached before the target
// runs, so that what a worker loads first is seen too. Only the page's own
// file:// URL and data: or blob: URLs may appear. The browser's profile and
// downloads, and the native runs, live in one temporary folder removed at the
// end.

import puppeteer from 'puppeteer-core';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const CHROMIUM = process.env.ZENTRIMO_CHROMIUM || '/usr/bin/chromium';
const ANALYSIS_TIMEOUT_MS = 120_000;
const DOWNLOAD_TIMEOUT_MS = 30_000;
const BASE_KINDS = ['table', 'tidy', 'json', 'rdml', 'report'];

// The refused inputs: each is written under its name in a folder of its own,
// run natively there and chosen in the page.
const REFUSED_INPUTS = [
  { name: 'bad.tsv', bytes: '', what: 'an empty file' },
  // Words in the cycle column read as cycle 0 twice: the table is refused.
  // (Words among the readings are missing readings, which the run reports
  // as failed samples rather than refusing the table.)
  { name: 'words.tsv', bytes: 'Cycle\tA1\tA2\none\t1\t2\nfour\t3\t4\n', what: 'a table whose cycles are words' },
  { name: 'broken.rdml', bytes: 'PK\u0003\u0004 not an archive', what: 'an export that cannot be read' },
];

// Names a person's files may have that mean something on a command line:
// standard input, an option, a name one of its own results takes, and the
// plain name whose results take the same names as the last one's.
const TRICKY_NAMES = ['-', '--help', 'x.json', 'x.tsv'];

// Two RDML exports of one run each (bare XML): three samples per condition,
// the condition an annotation of each sample, and a reference target and a
// target of interest, each reaction a sigmoid curve of 40 cycles. The two
// share no target and no annotation.
const EXPORT_A = { name: 'a.rdml', targets: ['GAPDH', 'ANF'], property: 'tissue', conditions: ['Adult', 'Embryo'] };
const EXPORT_B = { name: 'b.rdml', targets: ['ACTB', 'MYC'], property: 'treatment', conditions: ['control', 'drug'] };

function exportText({ targets, property, conditions }) {
  const samples = conditions.flatMap((condition, c) =>
    [1, 2, 3].map((r) => ({ id: `${condition}-${r}`, condition, shift: 2 * c + 0.3 * r })));
  const curve = (ct) => Array.from({ length: 40 }, (_, k) =>
    `<adp><cyc>${k + 1}</cyc><fluor>${(100 + 1e4 / (1 + Math.exp((ct - k - 1) / 1.6))).toFixed(3)}</fluor></adp>`).join('');
  // The reference's CT barely moves; the target of interest's moves with the condition.
  const reactions = samples.map((s, k) => `<react id="${k + 1}"><sample id="${s.id}"/>` +
    `<data><tar id="${targets[0]}"/>${curve(18 + 0.1 * (k % 2))}</data>` +
    `<data><tar id="${targets[1]}"/>${curve(21 + s.shift)}</data></react>`).join('');
  return '<?xml version="1.0" encoding="UTF-8"?>\n<rdml version="1.2" xmlns="http://www.rdml.org">' +
    samples.map((s) => `<sample id="${s.id}"><type>unkn</type><annotation><property>${property}</property>` +
      `<value>${s.condition}</value></annotation></sample>`).join('') +
    `<target id="${targets[0]}"><type>ref</type><dyeId id="SYBR"/></target>` +
    `<target id="${targets[1]}"><type>toi</type><dyeId id="SYBR"/></target>` +
    `<dye id="SYBR"/><experiment id="e"><run id="r">${reactions}</run></experiment></rdml>\n`;
}

// ---- checks and their lines ----

let passed = 0;
let failed = 0;

function check(name, ok, detail = '') {
  if (ok) {
    passed += 1;
    console.log(`ok - ${name}`);
  } else {
    failed += 1;
    console.log(`not ok - ${name}${detail ? `: ${detail}` : ''}`);
  }
  return ok;
}

// Where two texts first differ, for a line that says more than "differ".
function firstDifference(a, b) {
  const length = Math.min(a.length, b.length);
  let i = 0;
  while (i < length && a[i] === b[i]) i += 1;
  if (i === length && a.length === b.length) return 'equal';
  const line = a.subarray(0, i).toString('utf8').split('\n').length;
  return `${a.length} and ${b.length} bytes, first difference at byte ${i} (line ${line})`;
}

// ---- the native program ----

// Runs the program in `folder` on `name` with the arguments the page's results
// are compared with: quiet, the result table into `output`.
function runNative(native, folder, name, output) {
  const run = spawnSync(native, ['-q', '-o', output, name], { cwd: folder, encoding: 'utf8' });
  if (run.error) throw new Error(`cannot run ${native}: ${run.error.message}`);
  return { status: run.status, stderr: run.stderr, stdout: run.stdout };
}

function lines(text) {
  return text.split('\n').filter((line) => line !== '');
}

// ---- what the browser does ----

// Records every request and console complaint of every session of the
// browser. A session is hooked when the connection creates it, which is before
// puppeteer lets the target run (it attaches with waitForDebuggerOnStart), so
// nothing a worker requests at its start is missed.
class Recorder {
  constructor(connection) {
    this.requests = [];    // { url, where }
    this.complaints = [];  // console errors, CSP violations, uncaught errors
    this.kinds = new Map(); // session id -> the protocol's target type ("page", "worker", ...)
    connection.on('Target.attachedToTarget', (event) => this.name(event));
    connection.on('sessionattached', (session) => this.hook(session));
  }

  name({ sessionId, targetInfo }) {
    this.kinds.set(sessionId, targetInfo.type);
  }

  hook(session) {
    const where = () => this.kinds.get(session.id()) ?? 'session';
    session.on('Target.attachedToTarget', (event) => this.name(event));
    session.on('Network.requestWillBeSent', (event) => {
      this.requests.push({ url: event.request.url, where: where() });
    });
    session.on('Log.entryAdded', ({ entry }) => {
      if (entry.level === 'error' || entry.source === 'security' || entry.source === 'violation') {
        this.complaints.push(`${where()} log: ${entry.text}${entry.url ? ` (${entry.url})` : ''}`);
      }
    });
    session.on('Runtime.exceptionThrown', ({ exceptionDetails }) => {
      const text = exceptionDetails.exception?.description ?? exceptionDetails.text;
      this.complaints.push(`${where()} uncaught: ${text}`);
    });
    // Sent before puppeteer resumes the target: messages go out in order.
    for (const domain of ['Network', 'Log', 'Runtime']) {
      session.send(`${domain}.enable`).catch(() => {}); // a target without the domain says so
    }
  }

  watched(kind) {
    return [...this.kinds.values()].includes(kind);
  }

  watchPage(page) {
    page.on('console', (message) => {
      const text = message.text();
      if (message.type() === 'error' || /Content[- ]Security[- ]Policy/i.test(text)) {
        this.complaints.push(`console ${message.type()}: ${text}`);
      }
    });
    page.on('pageerror', (error) => this.complaints.push(`page error: ${error.message ?? error}`));
  }
}

// Listens for the next download into `folder`, where the browser writes it
// under its guid. `done` resolves with the file's path and the name the page
// suggested when the browser has written it whole; stop() gives up listening.
function nextDownload(browserSession, folder) {
  let guid = null;
  let suggested = null;
  let timer = null;
  let begin = null;
  let progress = null;
  const stop = () => {
    clearTimeout(timer);
    browserSession.off('Browser.downloadWillBegin', begin);
    browserSession.off('Browser.downloadProgress', progress);
  };
  const done = new Promise((resolve, reject) => {
    timer = setTimeout(() => {
      stop();
      reject(new Error(`no complete download within ${DOWNLOAD_TIMEOUT_MS / 1000} s`));
    }, DOWNLOAD_TIMEOUT_MS);
    begin = (event) => {
      if (guid === null) ({ guid, suggestedFilename: suggested } = event);
    };
    progress = (event) => {
      if (event.guid !== guid) return;
      if (event.state === 'completed') {
        stop();
        resolve({ file: path.join(folder, guid), suggested });
      } else if (event.state === 'canceled') {
        stop();
        reject(new Error('the browser cancelled the download'));
      }
    };
    browserSession.on('Browser.downloadWillBegin', begin);
    browserSession.on('Browser.downloadProgress', progress);
  });
  return { done, stop };
}

// Opens the page afresh (unless `fresh` is false), chooses `file` (a path or a
// list of them; unless `chosen`: they are already), clicks Analyse and waits
// for the end state. `beforeRun`
// (page) runs after the page opened. Returns the states body went through and
// the one it ended in.
async function analyse(page, pageUrl, file, { fresh = true, beforeRun = null, chosen = false } = {}) {
  if (fresh) {
    await page.goto(pageUrl, { waitUntil: 'load' });
    await page.waitForSelector('body[data-state="idle"]', { timeout: 10_000 });
    if (beforeRun) await beforeRun(page);
  }
  await page.evaluate(() => {
    window.zentrimoTestStates = [document.body.dataset.state];
    new MutationObserver((records) => {
      for (const record of records) {
        const state = record.target.dataset.state;
        if (state !== window.zentrimoTestStates.at(-1)) window.zentrimoTestStates.push(state);
      }
    }).observe(document.body, { attributes: true, attributeFilter: ['data-state'] });
  });
  if (!chosen) {
    const input = await page.$('input#files');
    await input.uploadFile(...[].concat(file));
  }
  await page.waitForSelector('body[data-state="idle"]', { timeout: 10_000 });
  await page.click('button#analyse');
  await page.waitForSelector('body[data-state="done"], body[data-state="failed"]',
                             { timeout: ANALYSIS_TIMEOUT_MS });
  const states = await page.evaluate(() => window.zentrimoTestStates);
  return { states, state: states[states.length - 1] };
}

async function errorLines(page) {
  return page.$$eval('#messages p.error', (ps) => ps.map((p) => p.textContent));
}

async function messageLines(page) {
  return page.$$eval('#messages p', (ps) => ps.map((p) => p.textContent));
}

async function shownDownloads(page) {
  return page.$$eval('a.download', (as) => as.map((a) => a.getAttribute('download')));
}

// ---- the checks ----

async function checkBoggy(page, pageUrl, browserSession, folders, native, plateDir) {
  const nativeDir = path.join(folders.root, 'native-boggy');
  fs.mkdirSync(nativeDir);
  fs.copyFileSync(path.join(plateDir, 'boggy.tsv'), path.join(nativeDir, 'boggy.tsv'));
  const run = runNative(native, nativeDir, 'boggy.tsv', 'boggy.results.tsv');
  const nativeTable = path.join(nativeDir, 'boggy.results.tsv');
  if (!check('native program writes boggy.tsv\'s result table', fs.existsSync(nativeTable),
             `exit ${run.status}, stderr: ${run.stderr.trim()}`)) return;

  const { states, state } = await analyse(page, pageUrl, path.join(nativeDir, 'boggy.tsv'));
  check('boggy.tsv: data-state goes idle, running, done', states.join(',') === 'idle,running,done',
        `went ${states.join(', ')}`);
  const shown = await errorLines(page);
  if (!check('boggy.tsv is analysed without an error line', state === 'done' && shown.length === 0,
             `state ${state}, errors: ${shown.join(' | ')}`)) return;

  const section = 'section.file-result[data-file="boggy.tsv"]';
  if (await checkResultSection(page, section)) {
    await checkTableDownload(page, `${section} a.download[data-kind="table"]`, browserSession, folders, nativeTable);
  }
}

// The section's links and report frame; true when it has a table link.
async function checkResultSection(page, section) {
  const links = await page.$$eval(`${section} a.download`, (as) => as.map((a) => ({
    kind: a.dataset.kind, download: a.getAttribute('download'), href: a.getAttribute('href') })));
  const missing = BASE_KINDS.filter((kind) => !links.some((l) => l.kind === kind && l.href?.startsWith('blob:')));
  check('boggy.tsv: blob: download links for table, tidy, json, rdml and report', missing.length === 0,
        links.length ? `missing ${missing.join(', ')}` : `no ${section} with links`);
  const table = links.find((l) => l.kind === 'table');
  check('boggy.tsv: the table link downloads as boggy.results.tsv', table?.download === 'boggy.results.tsv',
        `download="${table?.download}"`);

  const frame = await (await page.$(`${section} iframe.report`))?.contentFrame();
  const charts = frame ? await frame.waitForSelector('svg', { timeout: 10_000 }).then(() => true, () => false) : false;
  check('boggy.tsv: the iframe.report shows the report with its charts', charts,
        frame ? `no svg in ${frame.url().slice(0, 80)}` : `no ${section} iframe.report`);
  return table !== undefined;
}

// Clicks the link as a person would and compares the file the browser saved
// with the native program's.
async function checkTableDownload(page, link, browserSession, folders, nativeTable) {
  const download = nextDownload(browserSession, folders.downloads);
  try {
    await page.click(link);
    const { file, suggested } = await download.done;
    check('boggy.tsv: the browser saves the table as boggy.results.tsv', suggested === 'boggy.results.tsv',
          `suggested name ${suggested}`);
    const got = fs.readFileSync(file);
    const want = fs.readFileSync(nativeTable);
    check('boggy.tsv: downloaded table equals the native program\'s byte for byte', got.equals(want),
          firstDifference(got, want));
  } catch (error) {
    check('boggy.tsv: the table downloads', false, error.message);
  } finally {
    download.stop();
  }
}

async function checkRefused(page, pageUrl, folders, native, input) {
  const folder = path.join(folders.root, `native-${input.name}`);
  fs.mkdirSync(folder);
  const file = path.join(folder, input.name);
  fs.writeFileSync(file, input.bytes);
  const stem = input.name.replace(/\.[^.]*$/, '');
  const run = runNative(native, folder, input.name, `${stem}.results.tsv`);
  const nativeLines = lines(run.stderr);
  const label = `${input.name} (${input.what})`;
  if (!check(`${label}: the native program refuses it with one line`, run.status !== 0 && nativeLines.length === 1,
             `exit ${run.status}, stderr: ${JSON.stringify(run.stderr)}`)) return;

  const { state } = await analyse(page, pageUrl, file);
  check(`${label}: data-state ends failed`, state === 'failed', `ended ${state}`);
  const shown = await errorLines(page);
  check(`${label}: p.error shows the native line exactly`, shown.includes(nativeLines[0]),
        `native ${JSON.stringify(nativeLines[0])}, page ${JSON.stringify(shown)}`);
  check(`${label}: no other error line`, shown.every((line) => line === nativeLines[0]), JSON.stringify(shown));
}

// A run that stopped without its results (any status but 0 and 2) is a
// failure even where the worker hands files back: the page shows its lines
// and offers none of them. The worker is made to answer status 70 ("not
// enough memory") after a whole run, as a run that ran out of memory while
// writing its last file does; the page then also says the file is too large
// for it and names the command-line program.
async function checkStoppedRunOffersNothing(page, pageUrl, plateDir) {
  const forceStatus = async (p) => {
    await p.$eval('script#worker', (script) => {
      script.textContent = `{
        const post = self.postMessage.bind(self);
        self.postMessage = (m, transfer) => post(m && m.type === "done"
          ? { ...m, status: 70, stderr: m.stderr + "zentrimo: " + m.name + ": not enough memory\\n" } : m, transfer);
      }\n` + script.textContent;
    });
  };
  const { state } = await analyse(page, pageUrl, path.join(plateDir, 'boggy.tsv'), { beforeRun: forceStatus });
  check('status 70 with files: data-state ends failed', state === 'failed', `ended ${state}`);
  const links = await shownDownloads(page);
  const sections = await page.$$eval('section.file-result, iframe.report', (els) => els.length);
  check('status 70 with files: no download and no report offered', links.length === 0 && sections === 0,
        `links ${JSON.stringify(links)}, ${sections} result sections or frames`);
  const errors = await errorLines(page);
  check('status 70: the program\'s line is shown as an error',
        errors.includes('zentrimo: boggy.tsv: not enough memory'), JSON.stringify(errors));
  check('status 70: the page says the file is too large for it and to use the command-line program',
        errors.some((line) => line.startsWith('boggy.tsv: too large for this page') && /command-line program/.test(line)),
        JSON.stringify(errors));
}

// A report too large for a frame (over 40 MB: a plate of more than about
// 13,000 samples) is offered for download and not laid out in the page. The
// worker is made to hand back a report of 41 MB.
async function checkLargeReportNotShown(page, pageUrl, plateDir) {
  const largeReport = async (p) => {
    await p.$eval('script#worker', (script) => {
      script.textContent = `{
        const post = self.postMessage.bind(self);
        self.postMessage = (m, transfer) => {
          if (m && m.type === "done") {
            for (const f of m.files) if (f.name.endsWith(".report.html")) f.bytes = new ArrayBuffer(41e6);
          }
          post(m, transfer);
        };
      }\n` + script.textContent;
    });
  };
  const { state } = await analyse(page, pageUrl, path.join(plateDir, 'boggy.tsv'), { beforeRun: largeReport });
  const shown = await page.evaluate(() => ({
    frames: document.querySelectorAll('iframe.report').length,
    report: [...document.querySelectorAll('a.download')].some((a) => a.dataset.kind === 'report'),
    note: document.querySelector('.report-note')?.textContent ?? '',
  }));
  check('a 41 MB report: offered for download, not shown in a frame, with a note saying why',
        state === 'done' && shown.frames === 0 && shown.report && /too large to show here/.test(shown.note),
        `state ${state}, ${JSON.stringify(shown)}`);
}

// A file larger than the page's memory allows is refused before its run,
// with the same advice, and marked so as soon as it is chosen. The file is
// sparse: only its size is read.
async function checkTooLargeFile(page, pageUrl, folders) {
  const folder = path.join(folders.root, 'large');
  fs.mkdirSync(folder);
  const file = path.join(folder, 'huge.tsv');
  const size = 1024 * 2 ** 20;
  fs.writeFileSync(file, '');
  fs.truncateSync(file, size);
  const { state } = await analyse(page, pageUrl, file);
  check('a 1 GiB plate: data-state ends failed', state === 'failed', `ended ${state}`);
  const errors = await errorLines(page);
  check('a 1 GiB plate: refused before its run as too large for the page, naming the command-line program',
        errors.length === 1 && errors[0].startsWith('huge.tsv: too large for this page (1073.7 MB') &&
        /command-line program/.test(errors[0]), JSON.stringify(errors));
  const note = await page.$eval('#chosen', (ul) => ul.textContent);
  check('a 1 GiB plate: the list of chosen files says so', /too large for this page/.test(note), JSON.stringify(note));
}

// Files whose names mean something on a command line are analysed as files:
// each gives boggy.tsv's results under its own name, in the lines and in the
// downloads' names, and the table is boggy.tsv's byte for byte.
async function checkNamesAreData(page, pageUrl, browserSession, folders, native, plateDir) {
  const nativeDir = path.join(folders.root, 'native-names');
  fs.mkdirSync(nativeDir);
  fs.copyFileSync(path.join(plateDir, 'boggy.tsv'), path.join(nativeDir, 'boggy.tsv'));
  const run = spawnSync(native, ['--jobs', '1', '-o', 'boggy.results.tsv', 'boggy.tsv'], { cwd: nativeDir, encoding: 'utf8' });
  const nativeLine = lines(run.stderr)[0] ?? '';
  if (!check('native program: one line for boggy.tsv', run.status === 0 && nativeLine.startsWith('zentrimo: boggy.tsv: '),
             JSON.stringify(run.stderr))) return;

  const folder = path.join(folders.root, 'names');
  fs.mkdirSync(folder);
  for (const name of TRICKY_NAMES) fs.copyFileSync(path.join(plateDir, 'boggy.tsv'), path.join(folder, name));
  const { state } = await analyse(page, pageUrl, TRICKY_NAMES.map((name) => path.join(folder, name)));
  const shown = await messageLines(page);
  check(`${TRICKY_NAMES.join(', ')}: all analysed (data-state done, no error line)`,
        state === 'done' && (await errorLines(page)).length === 0, `state ${state}, lines ${JSON.stringify(shown)}`);
  const stems = TRICKY_NAMES.map((name) => name.replace(/\.[^.]*$/, ''));
  const want = TRICKY_NAMES.map((name, k) => nativeLine.replace('boggy.tsv', name)
    .replace('boggy.results.tsv', `${stems[k]}.results.tsv`));
  check('names: each file\'s line names the person\'s file and its result as the native program names boggy.tsv\'s',
        JSON.stringify(shown) === JSON.stringify(want), `page ${JSON.stringify(shown)}, want ${JSON.stringify(want)}`);
  for (const [k, name] of TRICKY_NAMES.entries()) {
    const section = `section.file-result[data-file="${name.replace(/"/g, '\\"')}"]`;
    const links = await page.$$eval(`${section} a.download`, (as) => as.map((a) => a.getAttribute('download')));
    const expected = ['.results.tsv', '.tidy.tsv', '.json', '.results.rdml', '.report.html'].map((s) => stems[k] + s);
    check(`names: "${name}" offers its five downloads under its own name`,
          JSON.stringify([...links].sort()) === JSON.stringify([...expected].sort()), JSON.stringify(links));
  }
  const download = nextDownload(browserSession, folders.downloads);
  try {
    await page.click('section.file-result[data-file="-"] a.download[data-kind="table"]');
    const { file, suggested } = await download.done;
    const got = fs.readFileSync(file);
    const wanted = fs.readFileSync(path.join(nativeDir, 'boggy.results.tsv'));
    check('names: the table of "-" downloads as -.results.tsv and equals boggy.tsv\'s byte for byte',
          suggested === '-.results.tsv' && got.equals(wanted), `${suggested}: ${firstDifference(got, wanted)}`);
  } catch (error) {
    check('names: the table of "-" downloads', false, error.message);
  } finally {
    download.stop();
  }
}

// Choosing other files clears what the last run showed: its lines, results
// and downloads.
async function checkNewChoiceClears(page, pageUrl, folders, plateDir) {
  const { state } = await analyse(page, pageUrl, path.join(plateDir, 'boggy.tsv'));
  const before = (await shownDownloads(page)).length;
  if (!check('new choice: the first run shows its results', state === 'done' && before > 0,
             `state ${state}, ${before} downloads`)) return;
  const folder = path.join(folders.root, 'second');
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, 'words.tsv'), REFUSED_INPUTS[1].bytes);
  const input = await page.$('input#files');
  await input.uploadFile(path.join(folder, 'words.tsv'));
  await page.waitForFunction(() => document.querySelector('#chosen').textContent.includes('words.tsv'), { timeout: 10_000 });
  const left = await page.evaluate(() => ({
    downloads: document.querySelectorAll('a.download').length,
    sections: document.querySelectorAll('#results > *').length,
    lines: document.querySelectorAll('#messages p').length,
    state: document.body.dataset.state,
  }));
  check('new choice: no result, line or download of the last run is left', left.downloads === 0 &&
        left.sections === 0 && left.lines === 0 && left.state === 'idle', JSON.stringify(left));
  const second = await analyse(page, pageUrl, path.join(folder, 'words.tsv'), { fresh: false });
  const shown = await messageLines(page);
  check('new choice: its run shows only its own lines', second.state === 'failed' &&
        shown.every((line) => line.includes('words.tsv')) && (await shownDownloads(page)).length === 0,
        JSON.stringify(shown));
}

// The choices a drop-down offers, by value.
async function offered(page, name) {
  return page.$eval(`form [name="${name}"]`, (select) => Array.from(select.options).map((o) => o.value));
}

// What the settings that depend on a file hold now.
async function fileSettings(page) {
  return page.$eval('form#settings', (form) => ({
    reference: Array.from(form.elements.reference.selectedOptions).map((o) => o.value),
    calibrator: form.elements.calibrator.value,
    condition: form.elements.condition.value,
    control: form.elements.control.value,
    controlDisabled: form.elements.control.disabled,
  }));
}

// Chooses files without analysing them, and waits until the page offers
// what they hold (`until`: a target among the reference choices).
async function chooseFiles(page, files, until) {
  const input = await page.$('input#files');
  await input.uploadFile(...files);
  await page.waitForFunction((target) => Array.from(document.querySelector('form [name="reference"]').options)
    .some((o) => o.value === target), { timeout: 20_000 }, until);
}

// The settings that name what a file holds come from the files now chosen:
// the condition and control drop-downs list the annotations of file A, and
// choosing file B after A's reference, condition and control were chosen
// resets them all and offers B's targets and annotations, so that B's run
// writes its quantities instead of being refused for A's reference.
async function checkChoicesFollowFiles(page, pageUrl, folders) {
  const folder = path.join(folders.root, 'exports');
  fs.mkdirSync(folder);
  const [a, b] = [EXPORT_A, EXPORT_B].map((e) => {
    fs.writeFileSync(path.join(folder, e.name), exportText(e));
    return path.join(folder, e.name);
  });
  await page.goto(pageUrl, { waitUntil: 'load' });
  await chooseFiles(page, [a], 'GAPDH');
  check('file A: the reference drop-down offers its targets', JSON.stringify(await offered(page, 'reference')) ===
        JSON.stringify(['none', 'ANF', 'GAPDH']), JSON.stringify(await offered(page, 'reference')));
  // The whole of the calibrator's default choice is in view: its box is as
  // wide as its widest choice needs.
  const calibrator = await page.$eval('form [name="calibrator"]', (select) => {
    const shown = select.getBoundingClientRect().width;
    select.style.cssText = 'width: max-content; min-width: 0; max-width: none';
    const whole = select.getBoundingClientRect().width;
    select.style.cssText = '';
    return { shown, whole, text: select.selectedOptions[0].text };
  });
  check('the calibrator box shows its choice whole', calibrator.text === 'geometric mean of samples' &&
        calibrator.shown >= calibrator.whole - 0.5, JSON.stringify(calibrator));
  check('file A: the condition drop-down offers its annotation', JSON.stringify(await offered(page, 'condition')) ===
        JSON.stringify(['', 'tissue']), JSON.stringify(await offered(page, 'condition')));
  await page.select('form [name="condition"]', 'tissue');
  check('file A: the control drop-down offers the annotation\'s values in file order',
        JSON.stringify(await offered(page, 'control')) === JSON.stringify(['', 'Adult', 'Embryo']),
        JSON.stringify(await offered(page, 'control')));
  await page.select('form [name="control"]', 'Embryo');
  await page.select('form [name="reference"]', 'GAPDH');
  await page.select('form [name="calibrator"]', 'Adult-1');

  await chooseFiles(page, [b], 'ACTB');
  const reset = await fileSettings(page);
  check('file B after A: references, calibrator, condition and control are reset',
        JSON.stringify(reset) === JSON.stringify({ reference: [], calibrator: '', condition: '', control: '', controlDisabled: true }),
        JSON.stringify(reset));
  const choices = { reference: await offered(page, 'reference'), condition: await offered(page, 'condition') };
  check('file B after A: only B\'s targets and annotations are offered',
        JSON.stringify(choices) === JSON.stringify({ reference: ['none', 'ACTB', 'MYC'], condition: ['', 'treatment'] }),
        JSON.stringify(choices));
  await page.$eval('form [name="quantify"]', (box) => { box.checked = true; });
  const { state } = await analyse(page, pageUrl, b, { fresh: false, chosen: true });
  const shown = await messageLines(page);
  check('file B after A: its run writes its quantities (not "nothing written")', state === 'done' &&
        !shown.some((line) => /nothing written/.test(line)) && (await shownDownloads(page)).includes('b.quant.tsv'),
        `state ${state}, lines ${JSON.stringify(shown)}`);

  // Both files, and a reference only A has: B says so beside its name as
  // soon as it is chosen, and at Analyse it is not run; A is.
  await chooseFiles(page, [a, b], 'GAPDH');
  await page.select('form [name="reference"]', 'GAPDH');
  const notes = await page.$$eval('#chosen li', (lis) => lis.map((li) => li.querySelector('.not-applicable').textContent));
  check('A and B with A\'s reference: B\'s entry says the reference is not among its targets, A\'s nothing',
        notes[0] === '' && /reference target \u201cGAPDH\u201d is not among its targets/.test(notes[1]), JSON.stringify(notes));
  const both = await analyse(page, pageUrl, [a, b], { fresh: false, chosen: true });
  const lines = await page.$$eval('#messages p', (ps) => ps.map((p) => ({ line: p.textContent, kind: p.className })));
  const outcomeLines = await page.$$eval('#outcomes li', (lis) => lis.map((li) => li.textContent));
  check('A and B: A is analysed with GAPDH, B is not run and says why, with no error line',
        both.state === 'failed' && (await shownDownloads(page)).includes('a.quant.tsv') &&
        !lines.some((l) => l.kind === 'error' || l.line.includes('zentrimo: b.rdml')) &&
        lines.some((l) => l.kind === 'not-applied' && l.line.startsWith('b.rdml: not analysed') && l.line.includes('GAPDH')),
        `state ${both.state}, lines ${JSON.stringify(lines)}`);
  check('A and B: each file\'s outcome in words', JSON.stringify(outcomeLines) ===
        JSON.stringify(['a.rdml: analysed', 'b.rdml: not analysed: the settings do not apply to it']),
        JSON.stringify(outcomeLines));
}

// File sizes in the list of chosen files: bytes below a kilobyte, then kB
// and MB to one decimal as rounded.
async function checkSizes(page, pageUrl, folders) {
  const folder = path.join(folders.root, 'sizes');
  fs.mkdirSync(folder);
  const sizes = [[1, '1 byte'], [30, '30 bytes'], [999, '999 bytes'], [1500, '1.5 kB'], [999_960, '1.0 MB'], [2_345_678, '2.3 MB']];
  const files = sizes.map(([size]) => {
    const file = path.join(folder, `${size}.tsv`);
    fs.writeFileSync(file, 'x'.repeat(size));
    return file;
  });
  await page.goto(pageUrl, { waitUntil: 'load' });
  await (await page.$('input#files')).uploadFile(...files);
  const shown = await page.$$eval('#chosen .size', (spans) => spans.map((s) => s.textContent));
  const want = sizes.map(([, text]) => `(${text})`);
  check('sizes: a 30-byte file shows as "30 bytes"; kB and MB above, rounded alike',
        JSON.stringify(shown) === JSON.stringify(want), `${JSON.stringify(shown)}, want ${JSON.stringify(want)}`);
}

// The About link opens a dialog showing the project's LICENSE and NOTICES as
// they are (embedded when the page was assembled), and the dialog closes
// again with its button and with Escape.
async function checkAbout(page, pageUrl) {
  const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
  await page.goto(pageUrl, { waitUntil: 'load' });
  const isOpen = () => page.$eval('dialog#about', (d) => d.open);
  check('about: the dialog is closed when the page opens', !(await isOpen()));
  await page.click('a#about-link');
  const shown = await page.waitForSelector('dialog#about pre#about-license', { visible: true, timeout: 5_000 })
    .then(() => true, () => false);
  check('about: the About link opens the dialog with the licence in view', shown && await isOpen());
  for (const [id, name] of [['about-license', 'LICENSE'], ['about-notices', 'NOTICES']]) {
    const text = await page.$eval(`pre#${id}`, (pre) => pre.textContent);
    const want = fs.readFileSync(path.join(top, name), 'utf8');
    check(`about: the dialog's ${name} is the project's, character for character`, text === want,
          firstDifference(Buffer.from(text), Buffer.from(want)));
  }
  const license = await page.$eval('pre#about-license', (pre) => pre.textContent);
  check('about: the licence is MIT, copyright The Zentrimo developers',
        license.startsWith('MIT License') && license.includes('Copyright (c) 2026 The Zentrimo developers'),
        JSON.stringify(license.slice(0, 80)));
  await page.click('button#about-close');
  check('about: its Close button closes the dialog', !(await isOpen()));
  await page.click('a#about-link');
  await page.keyboard.press('Escape');
  check('about: Escape closes the dialog', !(await isOpen()));
}

function checkRequests(recorder, pageUrl) {
  const own = (url) => url.split('#')[0] === pageUrl || url.startsWith('data:') || url.startsWith('blob:');
  const others = recorder.requests.filter((r) => !own(r.url));
  const seen = new Set(recorder.requests.map((r) => r.where));
  check(`requests: only the page, data: and blob: (${recorder.requests.length} seen from ${[...seen].join(', ')})`,
        others.length === 0, [...new Set(others.map((r) => `${r.where}: ${r.url.slice(0, 200)}`))].join(' | '));
  check('requests: the page\'s own load was recorded', recorder.requests.some((r) => r.url === pageUrl),
        'the recorder saw no request for the page: it is not hooked in');
  check('requests: the page\'s Web Worker was watched too', recorder.watched('worker'),
        `sessions watched: ${[...new Set(recorder.kinds.values())].join(', ')}`);
}

function checkComplaints(recorder) {
  check('console: no CSP violation, error or uncaught exception', recorder.complaints.length === 0,
        [...new Set(recorder.complaints)].join(' | '));
}

// ---- the run ----

// Runs one group of checks; a group that stops (a time-out, a missing
// element) fails with its reason and the next group still runs.
async function group(name, run) {
  try {
    await run();
  } catch (error) {
    check(`${name}: the checks run to their end`, false, error.message ?? String(error));
  }
}

async function main() {
  const [pageArg, nativeArg, plateDirArg] = process.argv.slice(2);
  if (!pageArg || !nativeArg || !plateDirArg) {
    console.error('usage: node browser.test.mjs PAGE NATIVE_ZENTRIMO PLATE_DIR');
    return 2;
  }
  const pageFile = path.resolve(pageArg);
  const native = path.resolve(nativeArg);
  const plateDir = path.resolve(plateDirArg);
  for (const [what, file] of [['page', pageFile], ['native program', native],
                              ['plate', path.join(plateDir, 'boggy.tsv')], ['browser', CHROMIUM]]) {
    if (!fs.existsSync(file)) {
      console.error(`browser.test: no ${what} at ${file}`);
      return 2;
    }
  }
  const pageUrl = pathToFileURL(pageFile).href;

  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zentrimo-browser-test-'));
  const folders = { root, profile: path.join(root, 'profile'), downloads: path.join(root, 'downloads') };
  fs.mkdirSync(folders.profile);
  fs.mkdirSync(folders.downloads);
  let browser = null;
  try {
    browser = await puppeteer.launch({
      executablePath: CHROMIUM,
      headless: true,
      userDataDir: folders.profile,
      args: ['--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-gpu',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--disable-features=Translate,OptimizationHints,MediaRouter'],
    });
    const browserSession = await browser.target().createCDPSession();
    const recorder = new Recorder(browserSession.connection());
    await browserSession.send('Browser.setDownloadBehavior',
                              { behavior: 'allowAndName', downloadPath: folders.downloads, eventsEnabled: true });

    const page = await browser.newPage();
    recorder.watchPage(page);

    await group('about', () => checkAbout(page, pageUrl));
    await group('boggy.tsv', () => checkBoggy(page, pageUrl, browserSession, folders, native, plateDir));
    for (const input of REFUSED_INPUTS) {
      await group(input.name, () => checkRefused(page, pageUrl, folders, native, input));
    }
    await group('stopped run', () => checkStoppedRunOffersNothing(page, pageUrl, plateDir));
    await group('too large', () => checkTooLargeFile(page, pageUrl, folders));
    await group('large report', () => checkLargeReportNotShown(page, pageUrl, plateDir));
    await group('names', () => checkNamesAreData(page, pageUrl, browserSession, folders, native, plateDir));
    await group('new choice', () => checkNewChoiceClears(page, pageUrl, folders, plateDir));
    await group('choices', () => checkChoicesFollowFiles(page, pageUrl, folders));
    await group('sizes', () => checkSizes(page, pageUrl, folders));
    checkRequests(recorder, pageUrl);
    checkComplaints(recorder);
  } catch (error) {
    check('the run goes to its end', false, error.stack ?? String(error));
  } finally {
    if (browser) await browser.close().catch(() => {});
    fs.rmSync(root, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

process.exitCode = await main();
