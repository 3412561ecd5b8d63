// zvdb: the word database of zvpack and zvunpack, read and written in
// JavaScript by libzvdb compiled to WebAssembly. Importing it is enough:
// the module is embedded in this package, picked (the one with SIMD128
// where WebAssembly.validate takes it), compiled and instantiated at the
// top level. js/index.d.ts documents every name.
import { bind } from './src/api.js';

function fromBase64(text) {
  const chars = atob(text);
  const bytes = new Uint8Array(chars.length);
  for (let i = 0; i < chars.length; ++i) bytes[i] = chars.charCodeAt(i);
  return bytes;
}

let module = fromBase64((await import('./dist/zvdb-simd128.wasm.js')).default);
if (!WebAssembly.validate(module)) module = fromBase64((await import('./dist/zvdb.wasm.js')).default);
const { instance } = await WebAssembly.instantiate(module, {});
const api = bind(instance);

export { ZvdbError } from './src/api.js';
export const {
  version, lengthFromName, letters, fold, spellOut, decodeText, decodeBytes, decode, Reader, Writer, Words, pack,
} = api;
