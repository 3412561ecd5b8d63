// The main module (zvdb.wasm, js/wasm.cmake) and the calls over it: the
// fold, the writer, the archive and the word set.
import { portable, simd128 } from '../dist/zvdb.embedded.js';
import { family } from './load.js';
import { textCalls } from './text-calls.js';
import { wordsCalls } from './words-calls.js';
import { writeCalls } from './write-calls.js';
import { zipCalls } from './zip-calls.js';

export const mainModule = family({
  simd128: () => new URL('../dist/zvdb-simd128.wasm', import.meta.url),
  portable: () => new URL('../dist/zvdb.wasm', import.meta.url),
}, { portable, simd128 });

export const { letters, fold, spellOut } = textCalls(mainModule.memory);
export const { Writer, pack } = writeCalls(mainModule.memory);
export const { packZip, readZip } = zipCalls(mainModule.memory, pack);
export const { Words } = wordsCalls(mainModule.memory);
