// The analysis thread. The program's WebAssembly (zentrimoWasm: gzip in
// base64), its loader (createZentrimo), runFile() and readChoices() come
// before this code in the same Blob; the module is compiled once, and each
// message is one file: {kind: "run", name, bytes, options, formats} in, the
// reply of runFile() out, with {type: "progress", name, done, total}
// between; or {kind: "choices", name, bytes, options} in, the reply of
// readChoices() out. Messages are answered in the order they came.
let moduleReady = null;

// The WebAssembly's bytes, inflated.
async function wasmBytes() {
  const packed = Uint8Array.from(atob(zentrimoWasm), (c) => c.charCodeAt(0));
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Response(stream).arrayBuffer();
}

function engine() {
  if (!moduleReady) {
    moduleReady = wasmBytes().then((wasmBinary) => createZentrimo({
      wasmBinary,
      onSample: (input, done, total) => {
        // A sample of every few hundredths is enough for a progress bar.
        if (done === total || done % Math.max(1, Math.floor(total / 100)) === 0) {
          postMessage({ type: "progress", name: input, done, total });
        }
      },
      print: () => {},
      printErr: () => {},
    }));
  }
  return moduleReady;
}

onmessage = async (event) => {
  try {
    const m = await engine();
    if (event.data.kind === "choices") {
      postMessage(readChoices(m, event.data));
      return;
    }
    const { message, transfer } = runFile(m, event.data);
    postMessage(message, transfer);
  } catch (error) {
    // A module that stopped midway is not used again.
    moduleReady = null;
    // Choices that could not be read are not known: the run will say why.
    if (event.data.kind === "choices") {
      postMessage({ type: "choices", name: event.data.name, choices: null });
      return;
    }
    // Only a fault of the page itself lands here: the program's own refusals
    // come back as a status and lines. Status 70, and whether memory could
    // not be had (the page then says the file is too large for it).
    const message = error && error.message ? error.message : String(error);
    const fault = error instanceof RangeError || /memory|alloc|OOM/i.test(message) ? "memory" : "other";
    postMessage({ type: "done", name: event.data.name, status: 70, fault, stderr: "zentrimo: " + event.data.name + ": " + message + "\n", files: [] });
  }
};
