// The package's entries for Node, bundled by esbuild from index.js with
// src/platform-node.js in place of src/platform-web.js (Node reads a
// module's file from its path): dist/node.mjs for import and
// dist/index.cjs for require; and dist/index.browser.cjs, index.js for a
// bundler that takes a browser's CommonJS. Each finds the .wasm files in
// dist/ beside it (new URL('../dist/...', import.meta.url) in src/, one
// folder down as dist/ is), and has the embedded copies for where it
// cannot: node tools/build.mjs (esbuild from node_modules, or at the path
// ZV_ESBUILD names).
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const { build } = await import(process.env.ZV_ESBUILD ? pathToFileURL(process.env.ZV_ESBUILD).href : 'esbuild');

const js = join(dirname(fileURLToPath(import.meta.url)), '..');
const nodePlatform = {
  name: 'platform-node',
  setup(b) {
    b.onResolve({ filter: /\/platform-web\.js$/ }, () => ({ path: join(js, 'src', 'platform-node.js') }));
  },
};
const common = { entryPoints: [join(js, 'index.js')], bundle: true, logLevel: 'warning', legalComments: 'none' };
// CommonJS has no import.meta: a file's URL made from __filename.
const cjsUrl = { js: 'var __zvdb_url = require("node:url").pathToFileURL(__filename).href;' };
await Promise.all([
  build({ ...common, format: 'esm', platform: 'node', plugins: [nodePlatform], outfile: join(js, 'dist', 'node.mjs') }),
  build({ ...common, format: 'cjs', platform: 'node', plugins: [nodePlatform], outfile: join(js, 'dist', 'index.cjs'),
          banner: cjsUrl, define: { 'import.meta.url': '__zvdb_url' } }),
  build({ ...common, format: 'cjs', platform: 'browser', outfile: join(js, 'dist', 'index.browser.cjs'),
          define: { 'import.meta.url': 'undefined' } }),
]);
