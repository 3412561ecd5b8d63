// The word set's benchmark in Debian's chromium (bench/web/run):
// words-browser.mjs WORK ROUNDS serves WORK and runs words.html there, a
// page for each measure of each round (a fresh page: an import not yet
// made, a module not yet compiled), the measures alternating.
import { launch, serve, watchedPage } from '../../js/test/browser.js';
import { median, ratio, ratioHead } from './common.mjs';

const [work, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg);
const server = await serve(work);
const browser = await launch();
try {
  const visit = async (measure, extra = '') => {
    const { page, errors } = await watchedPage(browser.context);
    await page.goto(`${server.url}words.html?measure=${measure}${extra}`);
    await page.waitForFunction(() => window.results, null, { timeout: 600000, polling: 100 });
    const r = await page.evaluate(() => window.results);
    await page.close();
    if (errors.length) throw new Error(`${measure}: ${errors.join('; ')}`);
    return r;
  };
  const agent = await (async () => {
    const { page } = await watchedPage(browser.context);
    const a = await page.evaluate(() => navigator.userAgent);
    await page.close();
    return a.match(/Chrome\/[0-9.]+/)?.[0];
  })();
  const has = await visit('has', `&rounds=${rounds}`);
  const times = { import: [], 'import-bundle': [], 'import-ready': [], stream: [], free: [[], [], [], [], [], []], kept: [[], [], [], [], [], []] };
  for (let r = 0; r < rounds; ++r) {
    for (const m of ['import', 'import-bundle', 'import-ready', 'stream']) times[m].push((await visit(m)).ms[0]);
    (await visit('loads-free')).ms.forEach((ms, i) => times.free[i].push(ms));
    (await visit('loads-kept')).ms.forEach((ms, i) => times.kept[i].push(ms));
  }
  const ms = (xs) => median(xs).toFixed(1);
  console.log(`### chromium (${agent}): the word set, wamerican-insane (${has.entries} entries), ${rounds} rounds\n`);
  console.log('| measure | median ms |\n|---|---:|');
  console.log(`| Words.has, 1e6 words (half entries) | ${ms(has.has)} |`);
  console.log(`| Set.has of a hand-written NFD fold, 1e6 words | ${ms(has.set)} |`);
  console.log(`| six loads with free(), each | ${times.free.map(ms).join(' ')} |`);
  console.log(`| six loads without free(), each | ${times.kept.map(ms).join(' ')} |`);
  console.log(`| import('zvdb') to a first answer (fold), the package's files | ${ms(times.import)} |`);
  console.log(`| the same, the package bundled into one file (esbuild) | ${ms(times['import-bundle'])} |`);
  console.log(`| import('zvdb'), await ready, then a first answer | ${ms(times['import-ready'])} |`);
  console.log(`| instantiateStreaming of zvdb-simd128.wasm | ${ms(times.stream)} |`);
  console.log(`\n${ratioHead}`);
  console.log(ratio('Words.has / Set.has with the fold', has.has, has.set, 1.0));
  console.log(ratio('import to first answer / instantiateStreaming', times.import, times.stream, 1.5));
  console.log(ratio('import of the bundle to first answer / instantiateStreaming', times['import-bundle'], times.stream, 1.5));
  const worst = times.kept.map((k, i) => median(k) / median(times.free[i])).reduce((w, x, i, a) => (x > a[w] ? i : w), 0);
  console.log(ratio('the slowest load without free() / its load with free()', times.kept[worst], times.free[worst], 1.5));
} finally {
  await browser.close();
  server.close();
}
