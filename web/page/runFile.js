// The files and options handed to the program's module `m` (made by
// createZentrimo) for one request {name, bytes (ArrayBuffer), options (the
// command line's values)}, after it forgot the last one's.
function handOver(m, request) {
  m._zentrimo_begin();
  const bytes = new Uint8Array(request.bytes);
  const name = m.allocateUTF8(request.name);
  // The module makes room for the file and it is copied there once.
  // Addresses as unsigned numbers: a heap past 2 GiB has addresses above
  // 2^31, which a call returns as negative.
  const data = m._zentrimo_add_input(name, bytes.length) >>> 0;
  m._free(name);
  if (data === 0) throw new RangeError("not enough memory to hold the file (" + bytes.length + " bytes)");
  m.HEAPU8.set(bytes, data);
  for (const value of request.options) {
    const text = m.allocateUTF8(value);
    m._zentrimo_add_option(text);
    m._free(text);
  }
}

// One file through the program: request {name, bytes, options, formats
// (results wanted besides the table)}; returns {message: {type: "done",
// name, status, stderr, files: [{name, bytes}]}, transfer: the files'
// buffers}. The page's worker and the Node.js test both use it.
function runFile(m, request) {
  handOver(m, request);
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
    const start = m._zentrimo_file_data(k) >>> 0;
    const copy = m.HEAPU8.slice(start, start + size);
    files.push({ name: m.UTF8ToString(m._zentrimo_file_name(k)), bytes: copy.buffer });
    transfer.push(copy.buffer);
  }
  const stderr = m.UTF8ToString(m._zentrimo_standard_error());
  m._zentrimo_begin();
  return { message: { type: "done", name: request.name, status, stderr, files }, transfer };
}

// The quantification's choices of one file, read with the options as its run
// would read it but not analysed: request {name, bytes, options}; returns
// {type: "choices", name, choices}, choices being {targets, samples,
// annotations: {property: [values]}} named as the run names them, {problem}
// when the file cannot be read so, or null when memory ran out.
function readChoices(m, request) {
  handOver(m, request);
  m._zentrimo_read_choices();
  const text = m.UTF8ToString(m._zentrimo_choices());
  m._zentrimo_begin();
  return { type: "choices", name: request.name, choices: text ? JSON.parse(text)[0] : null };
}
