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
  const outcomes = $("outcomes");
  let chosen = [];
  // What each chosen file offers the quantification's settings, read before
  // any run (readChoices() in runFile.js): {targets, samples, annotations},
  // or null where that is not known (a file too large for the page, or one
  // that cannot be read: its run says why). Settings are checked against it
  // before each file is analysed.
  let fileChoices = [];
  // The reading of the chosen files' choices: done when all are read. Each
  // new reading takes the next number; a reading overtaken by another leaves
  // the choices to it.
  let reading = Promise.resolve();
  let readingNumber = 0;
  let worker = null;
  // The worker's requests not yet answered, in the order they were sent
  // (it answers in that order): {resolve, onProgress, fault}.
  let pending = [];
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
  // A file's size as a person reads it: bytes below a kilobyte, then kB and
  // MB, each to one decimal as rounded (999,960 bytes is "1.0 MB", not
  // "1000.0 kB").
  const sizeText = (bytes) => {
    if (bytes < 1000) return bytes + (bytes === 1 ? " byte" : " bytes");
    const kilobytes = (bytes / 1e3).toFixed(1);
    return Number(kilobytes) < 1000 ? kilobytes + " kB" : megabytes(bytes);
  };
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

  // Forgets what an earlier run showed: its lines, outcomes, results and
  // downloads.
  function clearShown() {
    urls.forEach((u) => URL.revokeObjectURL(u));
    urls = [];
    messages.replaceChildren();
    outcomes.replaceChildren();
    results.replaceChildren();
    progress.value = 0;
  }

  // ---- the worker ----

  function startWorker() {
    const code = "const zentrimoWasm = \"" + $("wasm").textContent.trim() + "\";\n" +
      $("engine").textContent + "\n" + $("worker").textContent;
    const url = URL.createObjectURL(new Blob([code], { type: "text/javascript" }));
    const w = new Worker(url);
    URL.revokeObjectURL(url);
    w.onmessage = (event) => {
      const m = event.data;
      if (m.type === "progress") {
        if (pending.length && pending[0].onProgress) pending[0].onProgress(m);
      } else if (pending.length) {
        pending.shift().resolve(m);
      }
    };
    // A fault of the worker itself (the module could not grow, a buffer the
    // browser refused) ends it: each request waiting gets its fault reply.
    w.onerror = (event) => {
      event.preventDefault();
      const waiting = pending;
      pending = [];
      w.terminate();
      if (worker === w) worker = null;
      waiting.forEach((request) => request.resolve(request.fault(event.message || "unknown fault")));
    };
    return w;
  }

  // Sends one request to the worker (started when there is none) and
  // resolves with its reply; null when the worker is ended first.
  function ask(message, transfer, fault, onProgress = null) {
    if (!worker) worker = startWorker();
    return new Promise((resolve) => {
      pending.push({ resolve, fault, onProgress });
      worker.postMessage(message, transfer);
    });
  }

  // Ends the worker and what it was asked; its memory goes back to the
  // browser, and the next request starts a new one.
  function endWorker() {
    if (worker) worker.terminate();
    worker = null;
    const waiting = pending;
    pending = [];
    waiting.forEach((request) => request.resolve(null));
  }

  // ---- the files and the settings they offer ----

  // The settings that name what a file holds: they are reset when other
  // files are chosen, and offer the names of the files now chosen.
  const FILE_SETTINGS = ["reference", "calibrator", "condition", "control", "target", "dye", "run", "experiment"];
  // The settings that change how a file is read, and so what it offers.
  const READING_SETTINGS = ["input-format", "sample-name", "target", "dye", "run", "experiment", "input-by-row"];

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
      size.textContent = "(" + sizeText(f.size) + ")";
      li.append(size);
      if (f.size > PAGE_MAX_INPUT_BYTES) {
        const note = document.createElement("span");
        note.className = "too-large";
        note.textContent = " too large for this page: use the command-line program";
        li.append(note);
      }
      const note = document.createElement("span");
      note.className = "not-applicable";
      li.append(note);
      return li;
    }));
    // Nothing chosen for the files before applies to these.
    for (const name of FILE_SETTINGS) {
      const field = form.elements[name];
      if (field.type === "select-multiple") Array.from(field.options).forEach((o) => { o.selected = false; });
      else field.value = "";
    }
    fileChoices = chosen.map(() => null);
    offerChoices();
    analyse.disabled = chosen.length === 0;
    setState("idle", chosenLine());
    readChoicesOfChosen();
  }

  const chosenLine = () =>
    chosen.length ? chosen.length + (chosen.length === 1 ? " file" : " files") + " chosen." : "Choose a file to begin.";

  // Reads what each chosen file offers, one after the other, with the
  // settings that change how it is read; then offers the choices.
  function readChoicesOfChosen() {
    const number = ++readingNumber;
    const files = chosen;
    const values = readingValues();
    // While nothing runs, the status line says what the page is doing.
    const idle = () => document.body.dataset.state === "idle";
    if (files.length && idle()) status.textContent = "Reading the targets, samples and annotations of the files…";
    reading = (async () => {
      const found = [];
      for (const file of files) {
        if (file.size > PAGE_MAX_INPUT_BYTES) {
          found.push(null);
          continue;
        }
        // A file that cannot be read here (gone from the disk since) offers
        // nothing; its run will say why.
        const bytes = await file.arrayBuffer().catch(() => null);
        if (number !== readingNumber) return;
        const reply = bytes && await ask({ kind: "choices", name: file.name, bytes, options: values }, [bytes],
                                         () => ({ type: "choices", name: file.name, choices: null }));
        if (number !== readingNumber) return;
        const choices = reply && reply.choices;
        found.push(choices && !choices.problem ? choices : null);
      }
      fileChoices = found;
      offerChoices();
      if (idle()) status.textContent = chosenLine();
    })();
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

  // The settings that change how a file is read, as option values.
  function readingValues() {
    const values = [];
    const field = (name) => form.elements[name];
    if (field("input-by-row").checked) values.push("--input-by-row");
    for (const name of ["input-format", "sample-name", "target", "dye", "run", "experiment"]) {
      const value = field(name).value.trim();
      if (value) values.push("--" + name, value);
    }
    return values;
  }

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
    if (field("output-by-row").checked) values.push("--output-by-row");
    values.push(...readingValues());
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

  // Each name once, in the order the files give them.
  const union = (lists) => [...new Set(lists.flat())];
  const known = () => fileChoices.filter((c) => c !== null);

  // Fills a drop-down with its first option (the default) and these values,
  // keeping what was chosen where it is still offered.
  function fill(select, values) {
    const chosenNow = Array.from(select.selectedOptions).map((o) => o.value);
    select.replaceChildren(select.options[0], ...values.map((value) => new Option(value, value)));
    if (select.multiple) {
      for (const option of select.options) option.selected = chosenNow.includes(option.value);
    } else {
      select.value = values.includes(chosenNow[0]) ? chosenNow[0] : "";
    }
  }

  // The quantification's choices of the files now chosen: their targets and
  // samples (named by the program's own naming rule), their annotations'
  // properties as conditions and the chosen property's values as controls.
  function offerChoices() {
    const files = known();
    fill(form.elements["reference"], union(files.map((c) => c.targets)).sort());
    fill(form.elements["calibrator"], union(files.map((c) => c.samples)).sort());
    const condition = form.elements["condition"];
    // A property without a name cannot be chosen: "" is the default's value.
    const properties = union(files.map((c) => Object.keys(c.annotations))).filter((p) => p !== "");
    fill(condition, properties);
    condition.options[0].textContent = properties.length || !files.length ? "none" : "none (the files have no annotations)";
    offerControls();
  }

  // The values of the chosen condition's property in the files, as controls.
  function offerControls() {
    const property = form.elements["condition"].value;
    const control = form.elements["control"];
    fill(control, property ? union(known().map((c) => valuesOf(c, property))) : []);
    control.disabled = property === "";
    showApplicability();
  }

  // The values of a property in a file's annotations; none when its samples
  // lack it (an own property only: "constructor" is a property like another).
  const valuesOf = (choices, property) => Object.hasOwn(choices.annotations, property) ? choices.annotations[property] : [];

  // Names as a line shows them: quoted, the first few and how many more.
  function listed(names, most = 6) {
    const shown = names.slice(0, most).map((n) => "\u201c" + n + "\u201d").join(", ");
    return names.length > most ? shown + " and " + (names.length - most) + " more" : shown;
  }

  // Why the settings do not apply to a file, one clause each; none where
  // they do, or where its choices are not known.
  function notApplying(choices) {
    if (!choices) return [];
    const field = (name) => form.elements[name];
    const reasons = [];
    const references = Array.from(field("reference").selectedOptions).map((o) => o.value);
    const missing = references.includes("none") ? [] : references.filter((r) => !choices.targets.includes(r));
    if (missing.length) {
      reasons.push((missing.length === 1 ? "the reference target " + listed(missing) + " is not among its targets"
        : "the reference targets " + listed(missing) + " are not among its targets") + " (" + listed(choices.targets) + ")");
    }
    const calibrator = field("calibrator").value;
    if (calibrator && !choices.samples.includes(calibrator)) {
      reasons.push("the calibrator " + listed([calibrator]) + " is not among its samples (" + listed(choices.samples) + ")");
    }
    const property = field("condition").value;
    const properties = Object.keys(choices.annotations).filter((p) => p !== "");
    if (property && !properties.includes(property)) {
      reasons.push("its samples have no annotation " + listed([property]) +
        (properties.length ? " (they have " + listed(properties) + ")" : " (they have none)"));
    } else if (property && field("control").value && !valuesOf(choices, property).includes(field("control").value)) {
      reasons.push("no sample has " + listed([field("control").value]) + " as its " + listed([property]) +
        " (its values: " + listed(valuesOf(choices, property)) + ")");
    }
    return reasons;
  }

  // Says beside each chosen file whether the settings apply to it.
  function showApplicability() {
    const notes = $("chosen").querySelectorAll(".not-applicable");
    notes.forEach((note, k) => {
      const reasons = notApplying(fileChoices[k]);
      note.textContent = reasons.length ? " not analysed with these settings: " + reasons.join("; ") : "";
    });
  }

  form.addEventListener("change", (event) => {
    const name = event.target.name;
    if (READING_SETTINGS.includes(name)) {
      if (chosen.length) readChoicesOfChosen();
    } else if (name === "condition") {
      offerControls();
    } else {
      showApplicability();
    }
  });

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

  // What became of a file, in a person's words: by the exit status the
  // command line would give, which stays in a details line for whoever runs
  // the same file there.
  const OUTCOME_WORDS = new Map([
    [0, "analysed"],
    [2, "analysed; some samples failed (the report says which and why)"],
    [3, "failed: no exponential phase"],
    [7, "failed: the logistic fit failed"],
    [8, "failed: no data found in the file"],
    [9, "failed: no sample could be read (see the warnings)"],
    [13, "failed: its results could not be written"],
    [14, "failed: the file could not be opened"],
    [15, "failed: the file is empty"],
    [16, "failed: two readings of a sample share a cycle number"],
    [17, "failed: the first cycle's line is below 1"],
    [64, "not analysed: a setting was refused (see the line above)"],
    [65, "failed: the file could not be read"],
    [70, "failed: not enough memory"],
  ]);

  // One line under the Analyse button for a file: its name, what became of
  // it and, for a run that stopped, the command line's exit status.
  function showOutcome(name, words, status = null) {
    const li = document.createElement("li");
    li.dataset.file = name;
    li.className = words.startsWith("analysed") ? "analysed" : "stopped";
    const strong = document.createElement("strong");
    strong.textContent = name;
    li.append(strong, ": " + words);
    if (status !== null && !COMPLETED.includes(status)) {
      li.dataset.status = status;
      const detail = document.createElement("span");
      detail.className = "detail";
      detail.textContent = " (on the command line: exit status " + status + ")";
      li.append(detail);
    }
    outcomes.append(li);
  }

  // One file through the worker: the reply of runFile(), or null when the
  // run was stopped.
  function runInWorker(file, bytes, values, label) {
    const onProgress = (m) => {
      progress.max = m.total;
      progress.value = m.done;
      status.textContent = file.name + label + ": " + m.done + " of " + m.total + " samples";
    };
    const fault = (message) => ({ name: file.name, status: OUT_OF_MEMORY, fault: memoryFault(message) ? "memory" : "other",
                                  stderr: "zentrimo: " + file.name + ": the analysis stopped: " + message + "\n", files: [] });
    // The file goes in by its name alone, as data: the program reads it
    // under a name of its own and shows this one (app/bytesRun.h). The
    // report is asked for beside the results, named after the file.
    return ask({ kind: "run", name: file.name, bytes, options: values, formats: [...formats, "report"] }, [bytes],
               fault, onProgress);
  }

  analyse.addEventListener("click", async () => {
    if (!chosen.length || running) return;
    const run = { stop: endWorker };
    running = run;
    const files = chosen;
    analyse.disabled = true;
    clearShown();
    setState("running", "Starting…");
    // The settings are checked against what each file offers.
    await reading;
    if (running !== run) return;
    const values = optionValues();
    let stopped = 0;
    let skipped = 0;
    for (const [k, file] of files.entries()) {
      const label = files.length > 1 ? " (file " + (k + 1) + " of " + files.length + ")" : "";
      if (file.size > PAGE_MAX_INPUT_BYTES) {
        showError(tooLargeLine(file.name, megabytes(file.size) + ", more than the " + megabytes(PAGE_MAX_INPUT_BYTES) + " its memory allows"));
        showOutcome(file.name, "not analysed: too large for this page");
        skipped++;
        continue;
      }
      // A file the settings name what it does not hold is not run: it would
      // only be refused.
      const reasons = notApplying(fileChoices[k]);
      if (reasons.length) {
        const p = document.createElement("p");
        p.className = "not-applied";
        p.textContent = file.name + ": not analysed, as the settings do not apply to it: " + reasons.join("; ") + ".";
        messages.append(p);
        showOutcome(file.name, "not analysed: the settings do not apply to it");
        skipped++;
        continue;
      }
      status.textContent = "Analysing " + file.name + label + "…";
      progress.value = 0;
      const bytes = await file.arrayBuffer();
      if (running !== run) return;
      const reply = await runInWorker(file, bytes, values, label);
      // Other files were chosen meanwhile: this run's results are not shown.
      if (reply === null || running !== run) return;
      if (!showReply(reply, file.name)) stopped++;
      // A fault of the worker other than memory is no status of the program's.
      const words = reply.fault === "other" ? "failed: the analysis stopped (see the line above)"
        : OUTCOME_WORDS.get(reply.status) || "failed";
      showOutcome(file.name, words, reply.fault === "other" ? null : reply.status);
      // Memory that ran out is given back with the worker; the next file
      // starts a new one.
      if (reply.status === OUT_OF_MEMORY) endWorker();
    }
    running = null;
    analyse.disabled = false;
    const analysed = files.length - stopped - skipped;
    const counts = [analysed + " analysed", stopped ? stopped + " failed" : "", skipped ? skipped + " not analysed" : ""];
    setState(stopped || skipped ? "failed" : "done",
             "Finished: " + counts.filter((c) => c !== "").join(", ") + (stopped || skipped ? "; see the messages." : "."));
    if (results.firstChild) results.scrollIntoView({ block: "start" });
  });
})();
