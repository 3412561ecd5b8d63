// The package's benchmark in Node (bench/web/run): node.mjs WORK CORPUS ROUNDS.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import zlib from 'node:zlib';
import { gunzipSync, gzipSync } from '../../js/node_modules/fflate/esm/index.mjs';
import { Memory } from '../../js/src/memory.js';
import { readCalls } from '../../js/src/read-calls.js';
import { writeCalls } from '../../js/src/write-calls.js';
import { median, ratio, ratioHead, table } from './common.mjs';

const [work, corpusPath, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg);
const file = new Uint8Array(readFileSync(join(work, 'words.11')));
const text = new Uint8Array(readFileSync(join(work, 'text')));
const gz = new Uint8Array(readFileSync(join(work, 'text.gz')));
const corpus = new Uint8Array(readFileSync(corpusPath));
const pkg = join(work, 'zvdb');

// The package's calls over one form of its modules, bound apart.
const moduleOf = async (form) => {
  const memoryOf = async (name) => {
    const m = new Memory((await WebAssembly.instantiate(readFileSync(join(pkg, 'dist', `${name}${form}.wasm`)), {})).instance);
    return () => m;
  };
  return { ...readCalls(await memoryOf('zvdb-read')), ...writeCalls(await memoryOf('zvdb')) };
};
const simd = await moduleOf('-simd128');
const portable = await moduleOf('');
const same = (a, b) => a.length === b.length && Buffer.from(a.buffer, a.byteOffset, a.length).equals(Buffer.from(b.buffer, b.byteOffset, b.length));
const latin1 = new TextDecoder('latin1');

// Each measure: what it runs, and the check of its result (not timed).
const isText = (b) => same(b, text);
const isTextString = (s) => s.length === text.length;
const measures = {
  'decodeBytes (SIMD128)': [() => simd.decodeBytes(file, 11), isText],
  'decodeBytes (portable)': [() => portable.decodeBytes(file, 11), isText],
  'decoding alone, in the module (SIMD128)': [() => simd.decodedSize(file, 11), (n) => n === text.length],
  'a copy of the text alone (slice)': [() => text.slice(), isText],
  'zlib.gunzipSync': [() => zlib.gunzipSync(gz), isText],
  'fflate gunzipSync': [() => gunzipSync(gz), isText],
  'decodeText (SIMD128)': [() => simd.decodeText(file, 11), isTextString],
  'a string of the text alone (TextDecoder latin1)': [() => latin1.decode(text), isTextString],
  'pack of the corpus': [() => simd.pack(corpus), (files) => files.size > 30],
  'fflate gzipSync level 1, corpus': [() => gzipSync(corpus, { level: 1 }), (b) => b.length > 0],
  'zlib.gzipSync level 1, corpus': [() => zlib.gzipSync(corpus, { level: 1 }), (b) => b.length > 0],
};
const times = Object.fromEntries(Object.keys(measures).map((k) => [k, []]));
// Each measure starts with the garbage of the one before collected (node
// --expose-gc), so that none pays for another's.
for (let r = 0; r < rounds; ++r)
  for (const [name, [run, check]] of Object.entries(measures)) {
    globalThis.gc();
    const t = performance.now();
    const result = run();
    times[name].push(performance.now() - t);
    if (!check(result)) throw new Error(`${name}: wrong result`);
  }
const mb = (b) => b.length / 1e6;
console.log(table(`Node ${process.version}: words.11 (${mb(file).toFixed(1)} MB, ${mb(text).toFixed(1)} MB of text), corpus ${mb(corpus).toFixed(1)} MB`,
  Object.keys(measures).map((k) => [k, times[k], k.includes('corpus') ? mb(corpus) : mb(text)])));
console.log(`\n${ratioHead}`);
console.log(ratio('decodeBytes / zlib.gunzipSync', times['decodeBytes (SIMD128)'], times['zlib.gunzipSync'], 0.5));
console.log(ratio('decodeBytes / fflate gunzipSync', times['decodeBytes (SIMD128)'], times['fflate gunzipSync'], 0.2));
console.log(ratio('pack / fflate gzipSync level 1', times['pack of the corpus'], times['fflate gzipSync level 1, corpus'], 0.5));
console.log(ratio('pack / zlib.gzipSync level 1', times['pack of the corpus'], times['zlib.gzipSync level 1, corpus'], 1.0));
console.log(`\ndecodeText costs ${(median(times['decodeText (SIMD128)']) - median(times['decodeBytes (SIMD128)'])).toFixed(1)} ms more than decodeBytes; a string of the text alone ${median(times['a string of the text alone (TextDecoder latin1)']).toFixed(1)} ms.\n`);
