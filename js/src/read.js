// The reader module (zvdb-read.wasm, js/wasm.cmake) and the calls over it:
// all that a page which only reads files loads.
import { portable, simd128 } from '../dist/zvdb-read.embedded.js';
import { family } from './load.js';
import { readCalls } from './read-calls.js';

export const readModule = family({
  simd128: () => new URL('../dist/zvdb-read-simd128.wasm', import.meta.url),
  portable: () => new URL('../dist/zvdb-read.wasm', import.meta.url),
}, { portable, simd128 });

export const { decodeBytes, decodeText, decode, lengthFromName, Reader } = readCalls(readModule.memory);
