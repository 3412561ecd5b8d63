// zvdb: the word database of zvpack and zvunpack, read and written in
// JavaScript by libzvdb compiled to WebAssembly. Importing it is enough:
// every call works at once, in Node, a browser, a worker or a bundle.
// Two modules serve the calls (src/read.js: the reader; src/main.js: the
// rest), each loaded from its .wasm beside this file or, where a call
// comes first, compiled from the copy embedded in the package
// (src/load.js); `ready` says when both are in place. index.d.ts
// documents every name.
export { version } from './dist/zvdb-h.js';
export { ZvdbError } from './src/errors.js';
export { decodeBytes, decodeText, decode, lengthFromName, Reader } from './src/read.js';
export { letters, fold, spellOut, Writer, pack, packZip, readZip, Words } from './src/main.js';
export { ready } from './src/ready.js';
