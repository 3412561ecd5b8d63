// The package bundled as a web game bundles it, run in Debian's chromium:
// by esbuild as an IIFE (a classic worker beside it) and as ESM (a module
// worker), by vite in its default worker format (a classic worker) and in
// "es" (a module worker), and by vite as an IIFE library; and by vite for
// SSR, run in Node. Each page gives
// its answer once `ready`, and its worker answers the first message
// posted to it right after new Worker(); where the bundle knows its URL,
// the modules come from the .wasm files. A bundle of decode alone carries
// nothing of the main module.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { build as esbuild } from 'esbuild';
import { build as vite } from 'vite';

import { launch, serve, watchedPage } from './browser.js';
import { answer } from './bundle/answer.js';
import { list } from './bundle/page.js';
import { installed, repo } from './support.js';

const want = answer(list);
let app, out, server, browser;
before(async () => {
  app = installed();
  out = join(app.dir, 'out');
  for (const f of readdirSync(join(repo, 'js', 'test', 'bundle'))) cpSync(join(repo, 'js', 'test', 'bundle', f), join(app.dir, f));
  const quiet = { bundle: true, logLevel: 'error', absWorkingDir: app.dir };
  // esbuild: the page and its worker, each bundled apart; the ESM page
  // finds the .wasm files in dist/ beside its folder, where they are
  // copied (esbuild copies no file for new URL(..., import.meta.url)).
  for (const [format, type] of [['iife', 'classic'], ['esm', 'module']]) {
    const dir = join(out, format);
    await esbuild({ ...quiet, entryPoints: ['esbuild-page.js'], format, outfile: join(dir, 'page.js') });
    await esbuild({ ...quiet, entryPoints: ['worker.js'], format, outfile: join(dir, 'worker.js') });
    writeFileSync(join(dir, 'index.html'), `<!doctype html><html><head><meta charset="utf-8"><link rel="icon" href="data:,">
<script>globalThis.zvWorker = { url: 'worker.js', type: '${type}' };</script>
<script ${format === 'esm' ? 'type="module" ' : 'defer '}src="page.js"></script></head><body></body></html>\n`);
  }
  mkdirSync(join(out, 'dist'));
  for (const f of readdirSync(join(app.dir, 'node_modules', 'zvdb', 'dist')).filter((f) => f.endsWith('.wasm')))
    cpSync(join(app.dir, 'node_modules', 'zvdb', 'dist', f), join(out, 'dist', f));
  // vite: the page with the worker it bundles, in either worker format.
  for (const format of ['iife', 'es'])
    await vite({ root: app.dir, configFile: false, logLevel: 'error', mode: format, base: './', worker: { format },
                 build: { outDir: join(out, `vite-${format}`), rollupOptions: { input: join(app.dir, 'vite.html') } } });
  // vite: answer.js as a library, an IIFE for a <script>.
  await vite({ root: app.dir, configFile: false, logLevel: 'error',
               build: { outDir: join(out, 'vite-lib'), lib: { entry: 'answer.js', formats: ['iife'], name: 'zvApp', fileName: 'app' } } });
  writeFileSync(join(out, 'vite-lib', 'index.html'), `<!doctype html><html><head><meta charset="utf-8"><link rel="icon" href="data:,">
<script src="app.iife.js"></script></head><body><script>
document.body.dataset.page = zvApp.answer(${JSON.stringify(list)});
document.body.dataset.worker = 'none';
</script></body></html>\n`);
  // vite: answer.js built for SSR, as a server renders a page with it.
  await vite({ root: app.dir, configFile: false, logLevel: 'error', build: { outDir: join(out, 'ssr'), ssr: 'answer.js' } });
  server = await serve(out);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
  app?.remove();
});

// The page's answers, and the .wasm files it was served.
async function visit(path) {
  const { page, errors } = await watchedPage(browser.context);
  const wasm = [];
  page.on('response', (r) => { if (r.url().endsWith('.wasm')) wasm.push(`${r.status()} ${r.headers()['content-type']}`); });
  await page.goto(server.url + path);
  await page.waitForSelector('body[data-page][data-worker]', { state: 'attached', timeout: 15000 });
  const result = await page.evaluate(() => ({ ...document.body.dataset }));
  await page.close();
  return { ...result, errors, wasm };
}

const pages = [
  ['esbuild, IIFE, a classic worker', 'iife/index.html', false],
  ['esbuild, ESM, a module worker', 'esm/index.html', true],
  ['vite, its default worker format (a classic worker)', 'vite-iife/vite.html', true],
  ['vite, worker format "es" (a module worker)', 'vite-es/vite.html', true],
  ['vite, an IIFE library', 'vite-lib/index.html', false],
];
for (const [name, path, files] of pages) {
  test(name, async () => {
    const r = await visit(path);
    assert.deepEqual(r.errors, []);
    assert.equal(r.page, want);
    if (r.worker !== 'none') assert.equal(r.worker, want);
    // IIFE bundles have no URL of their own: the embedded copies serve.
    if (files) {
      assert.ok(r.wasm.length > 0, 'no .wasm fetched');
      for (const w of r.wasm) assert.equal(w, '200 application/wasm');
    }
  });
}

test('vite, built for SSR, run in Node', async () => {
  const { answer: rendered } = await import(join(out, 'ssr', 'answer.mjs'));
  assert.equal(rendered(list), want);
});

test('a bundle of decode alone carries nothing of the main module, and what it weighs', async (t) => {
  writeFileSync(join(app.dir, 'decode-only.js'), "import { decode } from 'zvdb';\nconsole.log(decode(new Uint8Array([0, 120]), 2));\n");
  const outfile = join(out, 'decode-only.js');
  await esbuild({ bundle: true, logLevel: 'error', absWorkingDir: app.dir, entryPoints: ['decode-only.js'], format: 'esm', minify: true, outfile });
  const text = readFileSync(outfile, 'utf8');
  const { portable } = await import(join(app.dir, 'node_modules', 'zvdb', 'dist', 'zvdb.embedded.js'));
  assert.ok(!text.includes(portable.slice(0, 200)), 'the main module is in the bundle');
  assert.ok(!/Words|spellOut|zvdb_words/.test(text), 'the word set is in the bundle');
  const { portable: reader } = await import(join(app.dir, 'node_modules', 'zvdb', 'dist', 'zvdb-read.embedded.js'));
  assert.ok(text.includes(reader.slice(0, 200)), 'the reader is not in the bundle');
  t.diagnostic(`decode alone, bundled by esbuild --minify: ${statSync(outfile).size} bytes`);
});
