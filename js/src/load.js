// A module of the package (one of js/wasm.cmake's), in the form this
// runtime takes (with SIMD128 where WebAssembly.validate takes it, else
// the portable one), instantiated at most once: loaded from its .wasm file
// beside the package's JavaScript as soon as the package is imported
// (streamed in a browser, read in Node), or compiled at once from the copy
// embedded in the package where a call comes before the file has come
// (the compile of a module of this size is quick in every engine), or
// where the file cannot be had (a bundle that did not copy it, a page
// opened from file:). No call waits: `ready` only says when the file's
// module is in place.
import { fetchModule, readModule } from './platform-web.js';
import { Memory } from './memory.js';

// A module of one function that splats a byte into a v128: valid where
// the runtime has SIMD128.
const simdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
let simd128;
const form = () => ((simd128 ??= WebAssembly.validate(simdProbe)) ? 'simd128' : 'portable');

function fromBase64(text) {
  const chars = atob(text);
  const bytes = new Uint8Array(chars.length);
  for (let i = 0; i < chars.length; ++i) bytes[i] = chars.charCodeAt(i);
  return bytes;
}

// files: form -> a function giving the URL of its .wasm (it may throw,
// where the bundle has no URL of its own); embedded: form -> the module
// in base64.
export function family(files, embedded) {
  let memory = null;
  const use = (module) => (memory ??= new Memory(new WebAssembly.Instance(module, {})));
  const fromCopy = () => new WebAssembly.Module(fromBase64(embedded[form()]));
  const abort = typeof AbortController === 'function' ? new AbortController() : null;
  const ready = (async () => {
    let module = null;
    try {
      module = await fetchModule(files[form()](), abort?.signal);
    } catch {}
    if (!memory) use(module ?? fromCopy());
  })();
  ready.catch(() => {});  // memory() throws the same, where it is called
  return {
    ready,
    // The module's memory, the module made now if it is not yet.
    memory() {
      if (memory) return memory;
      abort?.abort();
      let module = null;
      try {
        module = readModule(files[form()]());
      } catch {}
      return use(module ?? fromCopy());
    },
  };
}
