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
  const stem = (name) => name.replace(/\.[^.]*$/, "");

  function setState(state, text) {
    document.body.dataset.state = state;
    if (text !== undefined) status.textContent = text;
  }

  function choose(list) {
    chosen = Array.from(list);
    const ul = $("chosen");
    ul.replaceChildren(...chosen.map((f) => {
      const li = document.createElement("li");
      li.textContent = f.name + " ";
      const size = document.createElement("span");
      size.className = "size";
      size.textContent = "(" + (f.size < 1e6 ? Math.ceil(f.size / 1e3) + " kB" : (f.size / 1e6).toFixed(1) + " MB") + ")";
      li.append(size);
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
      if (file.name.endsWith(".report.html")) report = new TextDecoder().decode(file.bytes);
    }
    // An analysed file (one with its JSON result) offers its targets and samples.
    if (reply.files.some((file) => file.name.endsWith(".json"))) offerChoices(reply.choices);
    section.append(links);
    if (report !== null) {
      const frame = document.createElement("iframe");
      frame.className = "report";
      frame.title = "Report of " + reply.name;
      // No script, no form, no navigation out of it: the report is a page of
      // text, tables and pictures.
      frame.setAttribute("sandbox", "");
      frame.srcdoc = report;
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

  analyse.addEventListener("click", async () => {
    if (!chosen.length) return;
    analyse.disabled = true;
    urls.forEach((u) => URL.revokeObjectURL(u));
    urls = [];
    messages.replaceChildren();
    results.replaceChildren();
    const values = optionValues();
    setState("running", "Starting…");
    progress.value = 0;
    if (!worker) worker = startWorker();
    let refused = false;
    for (const [k, file] of chosen.entries()) {
      const bytes = await file.arrayBuffer();
      const label = chosen.length > 1 ? " (file " + (k + 1) + " of " + chosen.length + ")" : "";
      status.textContent = "Analysing " + file.name + label + "…";
      const reply = await new Promise((resolve) => {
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
          resolve({ name: file.name, status: 70, stderr: "zentrimo: " + file.name + ": the analysis stopped: " + (event.message || "unknown fault") + "\n", files: [] });
        };
        const report = stem(file.name) + ".report.html";
        worker.postMessage({ name: file.name, bytes, options: [...values, "--report", report], formats }, [bytes]);
      });
      // Exit status 1 and 2: the run completed, some samples or the run
      // itself reported a failure; the files still hold every result.
      const wroteNothing = reply.files.length === 0 && reply.status !== 0;
      showLines(reply.stderr, wroteNothing);
      if (reply.files.length) showResult(reply);
      if (wroteNothing) refused = true;
    }
    analyse.disabled = false;
    setState(refused ? "failed" : "done", refused ? "Finished; see the messages." : "Finished.");
    if (results.firstChild) results.scrollIntoView({ block: "start" });
  });
})();
