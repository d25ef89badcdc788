// The analysis thread. The program's module (createZentrimo, defined just
// before this code in the same Blob) is compiled once; each message runs one
// file: {name, bytes, options, formats} in, {type: "done", name, status,
// stderr, files} out, with {type: "progress", name, done, total} between.
"use strict";
let moduleReady = null;
let current = null;

function engine() {
  if (!moduleReady) {
    moduleReady = createZentrimo({
      onSample: (input, done, total) => {
        // A sample of every few hundredths is enough for a progress bar.
        if (done === total || done % Math.max(1, Math.floor(total / 100)) === 0) {
          postMessage({ type: "progress", name: current, done, total });
        }
      },
      print: () => {},
      printErr: () => {},
    });
  }
  return moduleReady;
}

function runOne(m, request) {
  current = request.name;
  m._zentrimo_begin();
  const bytes = new Uint8Array(request.bytes);
  const name = m.allocateUTF8(request.name);
  const data = m._malloc(Math.max(1, bytes.length));
  m.HEAPU8.set(bytes, data);
  m._zentrimo_add_input(name, data, bytes.length);
  m._free(data);
  m._free(name);
  for (const value of request.options) {
    const text = m.allocateUTF8(value);
    m._zentrimo_add_option(text);
    m._free(text);
  }
  for (const format of request.formats) {
    const text = m.allocateUTF8(format);
    m._zentrimo_also_as(text);
    m._free(text);
  }
  const status = m._zentrimo_run();
  const files = [];
  const transfer = [];
  for (let k = 0; k < m._zentrimo_file_count(); k++) {
    const size = m._zentrimo_file_size(k);
    const start = m._zentrimo_file_data(k);
    const copy = m.HEAPU8.slice(start, start + size);
    files.push({ name: m.UTF8ToString(m._zentrimo_file_name(k)), bytes: copy.buffer });
    transfer.push(copy.buffer);
  }
  const stderr = m.UTF8ToString(m._zentrimo_standard_error());
  m._zentrimo_begin();
  return { message: { type: "done", name: request.name, status, stderr, files }, transfer };
}

onmessage = async (event) => {
  try {
    const m = await engine();
    const { message, transfer } = runOne(m, event.data);
    postMessage(message, transfer);
  } catch (error) {
    // A module that stopped midway is not used again.
    moduleReady = null;
    // Only a fault of the page itself lands here: the program's own refusals
    // come back as a status and lines.
    postMessage({ type: "done", name: event.data.name, status: 70, stderr: "zentrimo: " + event.data.name + ": " + (error && error.message ? error.message : String(error)) + "\n", files: [] });
  }
};
