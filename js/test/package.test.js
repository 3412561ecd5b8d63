// The package as Node takes it: by import and by require (Node 20, and
// Node 18 where NODE18 names its node), in worker_threads, with the same
// names and answers; its modules read from the .wasm files beside it; the
// calls of the modules it makes all among their exports; its types'
// statuses zvdb.h's.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';

import * as zvdb from 'zvdb';
import { statuses } from '../dist/zvdb-h.js';
import { installed, repo } from './support.js';

const js = join(repo, 'js');
const names = Object.keys(zvdb).sort();

test('import and require give the same names', () => {
  const required = createRequire(import.meta.url)('zvdb');
  assert.deepEqual(Object.keys(required).sort(), names);
  assert.deepEqual(names, ['Reader', 'Words', 'Writer', 'ZvdbError', 'decode', 'decodeBytes', 'decodeText', 'fold',
    'lengthFromName', 'letters', 'pack', 'packZip', 'readZip', 'ready', 'spellOut', 'version']);
});

// A check of the package by either entry, run in a folder that has it
// installed: what it prints.
const check = `
const files = zvdb.pack('apple\\napply\\nample\\nApple\\n');
const w = new zvdb.Words(files);
const out = [zvdb.decode(files.get(5), 5).join(), w.anagrams('lppa?').join(), w.has(' apple'), zvdb.version].join(' ');
w.free();
`;
const byImport = `import * as zvdb from 'zvdb';${check}console.log(out);`;
const byRequire = `const zvdb = require('zvdb');${check}console.log(out);`;
const want = 'apple,apply,ample,Apple apple,apply,Apple true 1.4.0';

const run = (node, dir, args) => execFileSync(node, args, { cwd: dir, encoding: 'utf8' }).trim();

test('by import and by require, its modules read from the .wasm files beside it', () => {
  const t = installed({ spoilCopies: true });
  try {
    assert.equal(run(process.execPath, t.dir, ['--input-type=module', '-e', byImport]), want);
    assert.equal(run(process.execPath, t.dir, ['-e', byRequire]), want);
  } finally {
    t.remove();
  }
});

test('in Node 18 (NODE18)', { skip: process.env.NODE18 ? false : 'NODE18 names no node 18' }, () => {
  const t = installed();
  try {
    assert.match(run(process.env.NODE18, t.dir, ['--version']), /^v18\./);
    assert.equal(run(process.env.NODE18, t.dir, ['--input-type=module', '-e', byImport]), want);
    assert.equal(run(process.env.NODE18, t.dir, ['-e', byRequire]), want);
  } finally {
    t.remove();
  }
});

test('a worker_threads worker answers the first message posted to it', () => {
  const t = installed();
  try {
    for (const [name, body] of [['worker.mjs', "import * as zvdb from 'zvdb';\nimport { parentPort } from 'node:worker_threads';"],
                                ['worker.cjs', "const zvdb = require('zvdb');\nconst { parentPort } = require('node:worker_threads');"]]) {
      writeFileSync(join(t.dir, name), `${body}\nparentPort.on('message', (list) => {
  parentPort.postMessage(new zvdb.Words(zvdb.pack(list)).match('a??le'));
  parentPort.close();
});\n`);
      const main = `const { Worker } = require('node:worker_threads');
const w = new Worker('./${name}');
w.postMessage('apple\\nample\\nangle\\n');
w.on('message', (m) => { console.log(m.join()); w.terminate(); });`;
      assert.equal(run(process.execPath, t.dir, ['-e', main]), 'apple,ample,angle', name);
    }
  } finally {
    t.remove();
  }
});

// A TypeScript project as npm init -y makes it (CommonJS), and one of ES
// modules: each type-checks against the package's types, strictly (with
// `using`, and without it for a lib that lacks esnext.disposable), and
// its output runs with the same answers.
test('TypeScript, CommonJS and ES modules: the types check, the output runs', () => {
  const tsc = join(js, 'node_modules', '.bin', 'tsc');
  const source = `import { pack, packZip, readZip, Words, ZvdbError, type ZvdbStatus } from 'zvdb';
const files: Map<number, Uint8Array> = pack('apple\\napply\\nample\\nApple\\n');
let found = '';
{
  using words = new Words(readZip(packZip('apple\\napply\\nample\\nApple\\n')));
  found = [words.anagrams('lppa?').join(), words.has(' apple'), words.lengths().join()].join(' ');
}
let status: ZvdbStatus | '' = '';
try {
  new Words(files).match('a.ple');
} catch (e) {
  if (e instanceof ZvdbError) status = e.status;
}
console.log(found, status, files.size);
`;
  const cases = [
    ['commonjs', 'main.ts', 'main.js', 'es2022,esnext.disposable,dom', source],
    ['module', 'main.mts', 'main.mjs', 'es2022,esnext.disposable,dom', source],
    ['commonjs', 'main.ts', 'main.js', 'es2020,dom', source.replace('using words', 'const words')],
  ];
  for (const [type, file, out, lib, text] of cases) {
    const t = installed();
    try {
      writeFileSync(join(t.dir, 'package.json'), `{ "name": "consumer", "version": "1.0.0", "type": "${type}" }\n`);
      writeFileSync(join(t.dir, file), text);
      try {
        execFileSync(process.execPath, [tsc, '--strict', '--module', 'nodenext', '--target', lib.split(',')[0], '--lib', lib, file],
                     { cwd: t.dir, encoding: 'utf8' });
      } catch (e) {
        assert.fail(`tsc, ${type}, lib ${lib}: ${e.stdout}`);
      }
      assert.equal(run(process.execPath, t.dir, [out]), 'apple,apply,Apple true 5 BAD_PATTERN 1', `${type}, lib ${lib}`);
    } finally {
      t.remove();
    }
  }
});

test('every call of a module the package makes is among the module\'s exports', () => {
  const exportsOf = (name) =>
    new Set(WebAssembly.Module.exports(new WebAssembly.Module(readFileSync(join(js, 'dist', `${name}.wasm`)))).map((e) => e.name));
  const calls = (files) => new Set(files.flatMap((f) => [...readFileSync(join(js, 'src', f), 'utf8').matchAll(/\bx\.(\w+)/g)].map((m) => m[1])));
  const modules = { 'zvdb-read': ['memory.js', 'read-calls.js'], zvdb: ['memory.js', 'text-calls.js', 'write-calls.js', 'zip-calls.js', 'words-calls.js'] };
  for (const [name, files] of Object.entries(modules))
    for (const form of ['', '-simd128']) {
      const exported = exportsOf(name + form);
      const used = calls(files);
      assert.ok(used.size > 5);
      for (const call of used) assert.ok(exported.has(call), `${call}, used by ${files.join(', ')}, is not exported by ${name}${form}.wasm`);
    }
  // The tests' hooks are in no published module.
  for (const name of ['zvdb-read', 'zvdb', 'zvdb-read-simd128', 'zvdb-simd128'])
    assert.deepEqual([...exportsOf(name)].filter((e) => /decode_path|decode_with/.test(e)), [], name);
});

test('the statuses of the types are zvdb.h\'s and the package\'s own', () => {
  const types = readFileSync(join(js, 'index.d.ts'), 'utf8');
  const union = types.match(/export type ZvdbStatus =([^;]*);/)[1].match(/'[A-Z_]+'/g).map((s) => s.slice(1, -1));
  assert.deepEqual(union, [...statuses.slice(1), 'BAD_PATTERN']);
  assert.equal(readFileSync(join(js, 'index.d.cts'), 'utf8'), types);
});
