// How Node has a module's .wasm file (src/load.js): read from its path, at
// once or in the background.
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';

export const readModule = (url) => new WebAssembly.Module(readFileSync(url));
export const fetchModule = async (url) => WebAssembly.compile(await readFile(url));
