// The word set's benchmark in Node (bench/web/run): words-node.mjs WORK
// ROUNDS, on WORK/insane.zip (Debian's wamerican-insane packed) and the
// package in WORK/zvdb: Words.has over a million words beside a Set of the
// same entries with a hand-written NFD fold; six loads of a set without
// free() beside six with it, each in a process of its own; import('zvdb')
// to a first answer beside WebAssembly.instantiate of the .wasm, each in
// a process of its own. Rounds alternate the measures; each row a median.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { foldJs, hasQueries, median, ratio, ratioHead } from './common.mjs';

const [work, roundsArg, child] = process.argv.slice(2);
const rounds = Number(roundsArg);
const pkg = join(work, 'zvdb');
const entry = join(pkg, 'dist', 'node.mjs');

// The children: one measure each, printed as JSON.
if (child === 'loads-free' || child === 'loads-kept') {
  const z = await import(entry);
  const files = z.readZip(readFileSync(join(work, 'insane.zip')));
  const times = [];
  for (let i = 0; i < 6; ++i) {
    const t = performance.now();
    const w = new z.Words(files);
    w.has('apple');
    times.push(performance.now() - t);
    if (child === 'loads-free') w.free();
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  console.log(JSON.stringify(times));
  process.exit(0);
}
// Node's loader of ES modules starts at the first import, whatever it
// imports (about 28 ms here): started before either is timed.
if (child === 'import' || child === 'instantiate') await import('data:text/javascript,export default 1');
if (child === 'import') {
  const t = performance.now();
  const z = await import(entry);
  const answer = z.fold('Crème');
  console.log(JSON.stringify([performance.now() - t, answer]));
  process.exit(0);
}
if (child === 'instantiate') {
  const t = performance.now();
  const { readFile } = await import('node:fs/promises');
  const { instance } = await WebAssembly.instantiate(await readFile(join(pkg, 'dist', 'zvdb-simd128.wasm')), {});
  console.log(JSON.stringify([performance.now() - t, typeof instance.exports.zvdb_fold]));
  process.exit(0);
}

const z = await import(entry);
const files = z.readZip(readFileSync(join(work, 'insane.zip')));
const entries = [...files].flatMap(([n, f]) => z.decode(f, n));
const words = new z.Words(files);
const set = new Set(entries.map(foldJs));
const queries = hasQueries(entries);
const run = (name) => JSON.parse(execFileSync(process.execPath, [process.argv[1], work, '1', name], { encoding: 'utf8' }));
const times = { has: [], set: [], free: [[], [], [], [], [], []], kept: [[], [], [], [], [], []], import: [], instantiate: [] };
for (let r = 0; r < rounds; ++r) {
  let t = performance.now();
  let a = 0;
  for (const q of queries) a += words.has(q);
  times.has.push(performance.now() - t);
  t = performance.now();
  let b = 0;
  for (const q of queries) b += set.has(foldJs(q));
  times.set.push(performance.now() - t);
  if (a !== b) console.error(`has: ${a} found, the Set ${b}`);
  run('loads-free').forEach((ms, i) => times.free[i].push(ms));
  run('loads-kept').forEach((ms, i) => times.kept[i].push(ms));
  times.import.push(run('import')[0]);
  times.instantiate.push(run('instantiate')[0]);
}
const ms = (xs) => median(xs).toFixed(1);
console.log(`### Node ${process.version}: the word set, wamerican-insane (${entries.length} entries), ${rounds} rounds\n`);
console.log('| measure | median ms |\n|---|---:|');
console.log(`| Words.has, 1e6 words (half entries) | ${ms(times.has)} |`);
console.log(`| Set.has of a hand-written NFD fold, 1e6 words | ${ms(times.set)} |`);
console.log(`| six loads with free(), each | ${times.free.map(ms).join(' ')} |`);
console.log(`| six loads without free(), each | ${times.kept.map(ms).join(' ')} |`);
console.log(`| import('zvdb') to a first answer (fold) | ${ms(times.import)} |`);
console.log(`| WebAssembly.instantiate of zvdb-simd128.wasm, read | ${ms(times.instantiate)} |`);
console.log(`\n${ratioHead}`);
console.log(ratio('Words.has / Set.has with the fold', times.has, times.set, 1.0));
console.log(ratio('import to first answer / instantiate', times.import, times.instantiate, 1.5));
console.log(ratio('the slowest load without free() / its load with free()',
  times.kept[times.kept.map(median).reduce((w, m, i, a) => (m / median(times.free[i]) > a[w] / median(times.free[w]) ? i : w), 0)],
  times.free[times.kept.map(median).reduce((w, m, i, a) => (m / median(times.free[i]) > a[w] / median(times.free[w]) ? i : w), 0)], 1.5));
words.free();
