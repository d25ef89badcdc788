// The page: files chosen or dropped, the settings as the command line's
// option values, one run per file in the worker (the program compiled to
// WebAssembly), and each file's report and downloads.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const filesInput = $("files");
  const analyse = $("analyse");
  const progress = $("progress");
  const status = $("status");
  const messages = $("messages");
  const results = $("results");
  const form = $("settings");
  let chosen = [];
  let worker = null;
  let urls = [];
  // The run under way: its `stop` ends it (the worker with it) when other
  // files are chosen.
  let running = null;

  // The exit statuses of a run that gave its results: completed (0), and
  // completed with failed samples (2). Any other status stopped the file: its
  // lines are shown, and nothing of it is offered.
  const COMPLETED = [0, 2];
  // Memory ran out (the program's status 70, or the module could not grow).
  const OUT_OF_MEMORY = 70;
  // The largest plate table the page analyses: its memory is about
  // PAGE_BYTES_PER_INPUT_BYTE times the file's size, in a heap of at most
  // PAGE_HEAP_BYTES (web/README.md, "Memory"). A larger file is refused before
  // its run; a file whose run still runs out of memory (an export that packs
  // many curves into few bytes) is told so after it.
  const PAGE_HEAP_BYTES = 2048 * 2 ** 20;
  const PAGE_BYTES_PER_INPUT_BYTE = 22;
  const PAGE_MAX_INPUT_BYTES = Math.floor(PAGE_HEAP_BYTES / PAGE_BYTES_PER_INPUT_BYTE);
  // Whether a fault of the worker is memory that could not be had (the
  // module's heap at its limit, a buffer the browser refused).
  const memoryFault = (message) => /memory|alloc|OOM/i.test(message);
  // The largest report shown in its frame (about 13,000 samples); a larger
  // one is offered for download only.
  const REPORT_SHOWN_MAX_BYTES = 40e6;
  const megabytes = (bytes) => (bytes / 1e6).toFixed(1) + " MB";
  const tooLargeLine = (name, why) =>
    name + ": too large for this page (" + why + "); analyse it with the command-line program zentrimo, which has no such limit.";

  // The form's defaults and choices, as the program's table of options gives
  // them (options.js).
  for (const [name, value] of Object.entries(zentrimoOptions.defaults)) {
    if (form.elements[name]) form.elements[name].defaultValue = value;
  }
  for (const [name, choices] of Object.entries(zentrimoOptions.choices)) {
    const select = form.elements[name];
    if (select) select.replaceChildren(...choices.map(([value, label]) => new Option(label, value)));
  }

  // What each written file is, by the end of its name: the result formats,
  // then the other files a run writes.
  const formats = zentrimoOptions.formats.map((f) => f.name);
  const kinds = [
    ...zentrimoOptions.formats.map((f) => [f.suffix, f.name, f.description]),
    [".report.html", "report", "report"],
    [".quant.tsv", "quant", "quantities"],
    [".stdcurve.tsv", "stdcurve", "standard curves"],
    [".stats.tsv", "stats", "tests between conditions"],
    [".genorm.tsv", "genorm", "reference stability"],
  ];
  const kindOf = (name) => kinds.find(([end]) => name.endsWith(end)) || [name, "other", "file"];
  const mimeOf = (name) =>
    name.endsWith(".html") ? "text/html" : name.endsWith(".json") ? "application/json"
      : name.endsWith(".rdml") ? "application/zip" : "text/tab-separated-values";

  function setState(state, text) {
    document.body.dataset.state = state;
    if (text !== undefined) status.textContent = text;
  }

  // Forgets what an earlier run showed: its lines, results and downloads.
  function clearShown() {
    urls.forEach((u) => URL.revokeObjectURL(u));
    urls = [];
    messages.replaceChildren();
    results.replaceChildren();
    progress.value = 0;
  }

  function choose(list) {
    if (running) {
      running.stop();
      running = null;
    }
    clearShown();
    chosen = Array.from(list);
    const ul = $("chosen");
    ul.replaceChildren(...chosen.map((f) => {
      const li = document.createElement("li");
      li.textContent = f.name + " ";
      const size = document.createElement("span");
      size.className = "size";
      size.textContent = "(" + (f.size < 1e6 ? Math.ceil(f.size / 1e3) + " kB" : megabytes(f.size)) + ")";
      li.append(size);
      if (f.size > PAGE_MAX_INPUT_BYTES) {
        const note = document.createElement("span");
        note.className = "too-large";
        note.textContent = " too large for this page: use the command-line program";
        li.append(note);
      }
      return li;
    }));
    analyse.disabled = chosen.length === 0;
    setState("idle", chosen.length ? chosen.length + (chosen.length === 1 ? " file" : " files") + " chosen." : "Choose a file to begin.");
  }

  // About: the licence and the notices of other projects' code, in a dialog
  // (Escape closes it too).
  const about = $("about");
  $("about-link").addEventListener("click", (e) => {
    e.preventDefault();
    about.showModal();
  });
  $("about-close").addEventListener("click", () => about.close());

  filesInput.addEventListener("change", () => choose(filesInput.files));
  const drop = $("drop");
  drop.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", (e) => {
    e.preventDefault();
    drop.classList.remove("over");
    if (e.dataTransfer && e.dataTransfer.files.length) choose(e.dataTransfer.files);
  });

  // The settings as option values, as a person would type them; a value left
  // at its default is not passed. The program checks them and refuses bad
  // ones with its own line.
  function optionValues() {
    const values = ["--jobs", "1"];
    const field = (name) => form.elements[name];
    for (const name of ["max-p", "min-eff", "max-eff", "max-phase-size", "first-data-index"]) {
      const value = field(name).value.trim();
      if (value !== field(name).defaultValue) values.push("--" + name, value);
    }
    for (const name of ["input-by-row", "output-by-row"]) if (field(name).checked) values.push("--" + name);
    for (const name of ["input-format", "sample-name", "target", "dye", "run", "experiment"]) {
      const value = field(name).value.trim();
      if (value) values.push("--" + name, value);
    }
    const references = Array.from(field("reference").selectedOptions).map((o) => o.value);
    // Any choice of the quantification's own turns it on, as on the command line.
    const quantify = field("quantify").checked || references.length > 0 ||
      ["calibrator", "efficiency", "condition", "control"].some((name) => field(name).value.trim() !== "") ||
      field("nonparametric").checked || field("genorm").checked;
    if (quantify) {
      // A target id may hold a comma or a backslash: the list names them as
      // the command line reads them, "\," and "\\".
      const listed = references.map((name) => name.replace(/\\/g, "\\\\").replace(/,/g, "\\,"));
      if (references.length) values.push("--reference", references.includes("none") ? "none" : listed.join(","));
      for (const name of ["calibrator", "efficiency", "condition", "control"]) {
        const value = field(name).value.trim();
        if (value) values.push("--" + name, value);
      }
      if (field("nonparametric").checked) values.push("--nonparametric");
      if (field("genorm").checked) values.push("--genorm", "auto");
      // Quantification is on once any of its options is given; this one
      // names the default.
      if (!values.some((v) => zentrimoOptions.quantification.includes(v))) values.push("--efficiency", "gene");
    }
    return values;
  }

  // The targets and samples of an analysed file, as the quantification's
  // choices: the module names them by the program's own naming rule.
  function offerChoices(choices) {
    if (!choices) return;
    const targets = new Set(choices.targets || []);
    const samples = new Set(choices.samples || []);
    const fill = (select, values, keep) => {
      const chosenNow = new Set(Array.from(select.selectedOptions).map((o) => o.value));
      select.replaceChildren(...keep.map((o) => o.cloneNode(true)));
      for (const value of values) {
        const option = new Option(value, value);
        option.selected = chosenNow.has(value);
        select.append(option);
      }
    };
    const reference = form.elements["reference"];
    const calibrator = form.elements["calibrator"];
    fill(reference, [...targets].sort(), [reference.options[0]]);
    fill(calibrator, [...samples].sort(), [calibrator.options[0]]);
  }

  // The program's lines; those that say a file was refused or stopped (the
  // last line of a run that wrote nothing) in the colour of an error.
  function showLines(text, refused) {
    const lines = text.split("\n").filter((line) => line !== "");
    lines.forEach((line, k) => {
      const p = document.createElement("p");
      p.textContent = line;
      if ((refused && k === lines.length - 1) || /; (nothing|no quantities) written$/.test(line)) p.className = "error";
      messages.append(p);
    });
  }

  function download(name, bytes, what) {
    const url = URL.createObjectURL(new Blob([bytes], { type: mimeOf(name) }));
    urls.push(url);
    const a = document.createElement("a");
    a.className = "download";
    a.href = url;
    a.download = name;
    a.dataset.kind = kindOf(name)[1];
    a.textContent = "⤓ " + name + " ";
    const span = document.createElement("span");
    span.className = "what";
    span.textContent = what;
    a.append(span);
    return a;
  }

  function showResult(reply) {
    const section = document.createElement("section");
    section.className = "file-result";
    section.dataset.file = reply.name;
    const h = document.createElement("h3");
    h.textContent = reply.name;
    section.append(h);
    const links = document.createElement("div");
    links.className = "downloads";
    let report = null;
    const order = (name) => kinds.findIndex(([end]) => name.endsWith(end));
    for (const file of reply.files.sort((a, b) => order(a.name) - order(b.name))) {
      links.append(download(file.name, file.bytes, kindOf(file.name)[2]));
      if (file.name.endsWith(".report.html")) report = file;
    }
    // An analysed file (one with its JSON result) offers its targets and samples.
    if (reply.files.some((file) => file.name.endsWith(".json"))) offerChoices(reply.choices);
    section.append(links);
    if (report !== null && report.bytes.byteLength > REPORT_SHOWN_MAX_BYTES) {
      // A page of hundreds of MB would take the browser minutes to lay out
      // in a frame, or more memory than the tab has.
      const note = document.createElement("p");
      note.className = "report-note";
      note.textContent = "The report (" + megabytes(report.bytes.byteLength) + ") is too large to show here; " +
        "download it to open it on its own.";
      section.append(note);
    } else if (report !== null) {
      const frame = document.createElement("iframe");
      frame.className = "report";
      frame.title = "Report of " + reply.name;
      // No script, no form, no navigation out of it: the report is a page of
      // text, tables and pictures.
      frame.setAttribute("sandbox", "");
      frame.srcdoc = new TextDecoder().decode(report.bytes);
      section.append(frame);
    }
    results.append(section);
  }

  function startWorker() {
    const code = "const zentrimoWasm = \"" + $("wasm").textContent.trim() + "\";\n" +
      $("engine").textContent + "\n" + $("worker").textContent;
    const url = URL.createObjectURL(new Blob([code], { type: "text/javascript" }));
    const w = new Worker(url);
    URL.revokeObjectURL(url);
    return w;
  }

  // Shows the program's lines of one file and, for a run that gave its
  // results, its downloads and report; true when it did.
  function showReply(reply, name) {
    const completed = COMPLETED.includes(reply.status);
    showLines(reply.stderr, !completed);
    // Status 70 from the program itself is memory that ran out; from the
    // worker it is a fault, of memory or another.
    if (reply.status === OUT_OF_MEMORY && (reply.fault === undefined || reply.fault === "memory")) {
      showError(tooLargeLine(name, "the browser's memory for it ran out"));
    }
    if (completed) showResult(reply);
    return completed;
  }

  function showError(line) {
    const p = document.createElement("p");
    p.className = "error";
    p.textContent = line;
    messages.append(p);
  }

  // One file through the worker: the reply of runFile(), or null when the
  // run was stopped.
  function runInWorker(file, bytes, values, label, run) {
    return new Promise((resolve) => {
      run.stop = () => {
        if (worker) worker.terminate();
        worker = null;
        resolve(null);
      };
      worker.onmessage = (event) => {
        const m = event.data;
        if (m.type === "progress") {
          progress.max = m.total;
          progress.value = m.done;
          status.textContent = file.name + label + ": " + m.done + " of " + m.total + " samples";
        } else {
          resolve(m);
        }
      };
      worker.onerror = (event) => {
        event.preventDefault();
        worker.terminate();
        worker = null;
        const message = event.message || "unknown fault";
        resolve({ name: file.name, status: OUT_OF_MEMORY, fault: memoryFault(message) ? "memory" : "other",
                  stderr: "zentrimo: " + file.name + ": the analysis stopped: " + message + "\n", files: [] });
      };
      // The file goes in by its name alone, as data: the program reads it
      // under a name of its own and shows this one (app/bytesRun.h). The
      // report is asked for beside the results, named after the file.
      worker.postMessage({ name: file.name, bytes, options: values, formats: [...formats, "report"] }, [bytes]);
    });
  }

  analyse.addEventListener("click", async () => {
    if (!chosen.length || running) return;
    const run = { stop: () => {} };
    running = run;
    const files = chosen;
    analyse.disabled = true;
    clearShown();
    const values = optionValues();
    setState("running", "Starting…");
    let failed = false;
    for (const [k, file] of files.entries()) {
      const label = files.length > 1 ? " (file " + (k + 1) + " of " + files.length + ")" : "";
      if (file.size > PAGE_MAX_INPUT_BYTES) {
        showError(tooLargeLine(file.name, megabytes(file.size) + ", more than the " + megabytes(PAGE_MAX_INPUT_BYTES) + " its memory allows"));
        failed = true;
        continue;
      }
      if (!worker) worker = startWorker();
      status.textContent = "Analysing " + file.name + label + "…";
      progress.value = 0;
      const bytes = await file.arrayBuffer();
      if (running !== run) return;
      const reply = await runInWorker(file, bytes, values, label, run);
      // Other files were chosen meanwhile: this run's results are not shown.
      if (reply === null || running !== run) return;
      if (!showReply(reply, file.name)) failed = true;
      // Memory that ran out is given back with the worker; the next file
      // starts a new one.
      if (reply.status === OUT_OF_MEMORY && worker) {
        worker.terminate();
        worker = null;
      }
    }
    running = null;
    analyse.disabled = false;
    setState(failed ? "failed" : "done", failed ? "Finished; see the messages." : "Finished.");
    if (results.firstChild) results.scrollIntoView({ block: "start" });
  });
})();
