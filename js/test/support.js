// What the package's tests share: the tests' two modules (zvdb-test.wasm
// and zvdb-test-simd128.wasm, js/wasm.cmake: the reader and the main
// module's calls in one, and the reader's paths one by one) bound apart
// (the package itself picks one form), the native programs of the same
// tree, and Debian's word lists.
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import v8 from 'node:v8';
import { runInNewContext } from 'node:vm';

import { Memory } from '../src/memory.js';
import { readCalls } from '../src/read-calls.js';
import { textCalls } from '../src/text-calls.js';
import { wordsCalls } from '../src/words-calls.js';
import { writeCalls } from '../src/write-calls.js';
import { zipCalls } from '../src/zip-calls.js';

export const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// The package's calls over one instance of a tests' module, with its
// reader's paths (paths, decodeWith) and its memory.
function bind(instance) {
  const m = new Memory(instance);
  const memory = () => m;
  const { x } = m;
  const paths = [];
  for (let i = 0, bits = x.zvjs_decode_paths(); bits >> i; ++i)
    if ((bits >> i) & 1) paths.push({ index: i, name: m.cString(x.zvjs_decode_path_name(i) >>> 0) });
  const decodeWith = (path, file, length) => {
    const room = x.zvdb_text_bound(file.length, length) >>> 0;
    return m.withCopy(file, room, 'decodeWith', (p) => {
      const n = x.zvjs_decode_with(path.index, p, file.length, length, p + file.length) >>> 0;
      return m.bytes(p + file.length, n).slice();
    });
  };
  const read = readCalls(memory);
  const write = writeCalls(memory);
  return {
    ...read, ...textCalls(memory), ...write, ...zipCalls(memory, write.pack), ...wordsCalls(memory),
    internal: { paths, decodeWith, memory: x.memory, decodedSize: read.decodedSize },
  };
}

async function load(name) {
  const bytes = readFileSync(join(repo, 'js', 'test', 'wasm', `${name}.wasm`));
  const module = await WebAssembly.compile(bytes);
  return {
    name, valid: WebAssembly.validate(bytes), imports: WebAssembly.Module.imports(module),
    api: bind(await WebAssembly.instantiate(module, {})),
  };
}
export const portable = await load('zvdb-test');
export const simd128 = await load('zvdb-test-simd128');
export const modules = [portable, simd128];

// zvpack, zvunpack and zvfind of the native build beside the package
// (ZVPACK, ZVUNPACK and ZVFIND, else build/ of the tree).
const build = process.env.ZV_BUILD_DIR ?? join(repo, 'build');
export const zvpack = process.env.ZVPACK ?? join(build, 'zvpack');
export const zvunpack = process.env.ZVUNPACK ?? join(build, 'zvunpack');
export const zvfind = process.env.ZVFIND ?? join(build, 'zvfind');

export function tempDir() {
  const dir = mkdtempSync(join(tmpdir(), 'zvdb-js-'));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// A new folder with the package copied into its node_modules, as npm
// installs it, and a package.json of CommonJS (what npm init -y writes);
// the package's embedded copies of its modules spoilt where asked (it
// then works only where it reads its .wasm files).
export function installed({ spoilCopies = false } = {}) {
  const t = tempDir();
  const js = join(repo, 'js');
  const pkg = join(t.dir, 'node_modules', 'zvdb');
  mkdirSync(pkg, { recursive: true });
  for (const f of ['package.json', 'index.js', 'index.d.ts', 'index.d.cts', 'src', 'dist']) cpSync(join(js, f), join(pkg, f), { recursive: true });
  if (spoilCopies)
    for (const f of ['node.mjs', 'index.cjs', 'zvdb.embedded.js', 'zvdb-read.embedded.js']) {
      const path = join(pkg, 'dist', f);
      writeFileSync(path, readFileSync(path, 'utf8').replace(/"AGFzbQ[A-Za-z0-9+/=]+"/g, '"AAAA"'));
    }
  writeFileSync(join(t.dir, 'package.json'), '{ "name": "consumer", "version": "1.0.0", "type": "commonjs" }\n');
  return t;
}

// zvpack's files for a list (zvpack run with options before it):
// length -> bytes.
export function zvpackFiles(list, options = []) {
  const t = tempDir();
  try {
    writeFileSync(join(t.dir, 'list'), list);
    execFileSync(zvpack, [...options, 'list'], { cwd: t.dir, stdio: ['ignore', 'ignore', 'ignore'] });
    const files = new Map();
    for (const name of readdirSync(t.dir))
      if (name.startsWith('words.')) files.set(Number(name.slice(6)), new Uint8Array(readFileSync(join(t.dir, name))));
    return files;
  } finally {
    t.remove();
  }
}

// What zvunpack prints of bytes as words.<length>.
export function zvunpackText(bytes, length) {
  const t = tempDir();
  try {
    const name = join(t.dir, `words.${length}`);
    writeFileSync(name, bytes);
    return new Uint8Array(execFileSync(zvunpack, [name], { maxBuffer: 1 << 30 }));
  } finally {
    t.remove();
  }
}

// Debian's word lists installed (/usr/share/dict), each read whole.
export function wordLists() {
  const dir = '/usr/share/dict';
  if (!existsSync(dir)) return [];
  const lists = new Set();
  for (const name of readdirSync(dir).sort()) {
    const path = realpathSync(join(dir, name));
    if (statSync(path).isFile() && !/README/.test(name)) lists.add(path);
  }
  return [...lists];
}

// Deterministic bytes.
export function randomBytes(n, seed) {
  const b = new Uint8Array(n);
  let s = seed >>> 0 || 1;
  for (let i = 0; i < n; ++i) {
    s ^= s << 13; s >>>= 0; s ^= s >>> 17; s ^= s << 5; s >>>= 0;
    b[i] = s & 0xff;
  }
  return b;
}

export const bytes = (...b) => Uint8Array.from(b);
export const ascii = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));
export const repeat = (s, n) => s.repeat(n);

// The size of a module's memory after round() and the collector once, and
// after five more of each: what is left to the collector (a Reader, Writer
// or Words not freed) is freed, and no call keeps memory, when the two are
// the same.
export async function memoryAfterRounds(memory, round) {
  // The collector, whether or not node runs with --expose-gc.
  v8.setFlagsFromString('--expose-gc');
  const gc = globalThis.gc ?? runInNewContext('gc');
  const settle = async () => {
    for (let i = 0; i < 4; ++i) {
      gc();
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  };
  round();
  await settle();
  const first = memory.buffer.byteLength;
  for (let i = 0; i < 5; ++i) {
    round();
    await settle();
  }
  return [first, memory.buffer.byteLength];
}
