// The two modules' readers, path by path: in each module every path it
// runs (plain, portable, and simd128 in the module with SIMD128) prints
// what the plain rule prints, for every length, on any bytes and on files
// zvpack writes; and the module with SIMD128 packs and reads as the other.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { modules, portable, randomBytes, repeat, repo, simd128, wordLists } from './support.js';

const equalBytes = (a, b) => a.length === b.length && Buffer.from(a).equals(Buffer.from(b));

test('neither module imports anything: a browser lacks nothing they need', () => {
  for (const m of modules) assert.deepEqual(m.imports, [], m.name);
});

test('the module with SIMD128 runs here and has its path', () => {
  assert.ok(simd128.valid, 'this runtime refuses SIMD128');
  assert.deepEqual(simd128.api.internal.paths.map((p) => p.name), ['plain', 'portable', 'simd128']);
  assert.deepEqual(portable.api.internal.paths.map((p) => p.name), ['plain', 'portable']);
});

// Files for every length: random bytes (modifiers in runs, capitals,
// offsets of every kind) at sizes around the chunks, and bytes of one kind.
function craftedFiles() {
  const files = [];
  for (const size of [0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 255, 256, 257, 1000, 5000])
    files.push([`${size} random bytes`, randomBytes(size, size + 1)]);
  const mostlyLetters = randomBytes(20000, 99).map((b) => (b < 0xe0 ? b % 0xd0 : b));
  files.push(['letters with few modifiers', mostlyLetters]);
  files.push(['capitals only', randomBytes(3000, 5).map((b) => 0xd8 | (b & 7))]);
  files.push(['modifiers pending across chunks', Uint8Array.from(repeat('\xe8', 700) + 'a' + repeat('\xd8\x08', 300), (c) => c.charCodeAt(0))]);
  return files;
}

describe('every path against plain', () => {
  const files = craftedFiles();
  for (const m of modules) {
    test(`${m.name}: crafted files, every length`, () => {
      const [plain, ...others] = m.api.internal.paths;
      for (const [what, file] of files) {
        for (let n = 1; n <= 40; ++n) {
          const want = m.api.internal.decodeWith(plain, file, n);
          for (const path of others)
            assert.ok(equalBytes(m.api.internal.decodeWith(path, file, n), want), `${path.name}, ${what}, length ${n}`);
          assert.ok(equalBytes(m.api.decodeBytes(file, n), want), `decodeBytes, ${what}, length ${n}`);
        }
      }
    });
  }
});

describe('the module with SIMD128 against the portable one', () => {
  const lists = [join(repo, 'data', 'sample.txt'), ...wordLists()];
  for (const path of lists) {
    test(path, () => {
      const list = readFileSync(path);
      const a = portable.api.pack(list);
      const b = simd128.api.pack(list);
      assert.deepEqual([...b.keys()], [...a.keys()]);
      for (const [n, file] of a) {
        assert.ok(equalBytes(b.get(n), file), `words.${n}`);
        const want = portable.api.internal.decodeWith(portable.api.internal.paths[0], file, n);
        for (const p of simd128.api.internal.paths)
          assert.ok(equalBytes(simd128.api.internal.decodeWith(p, file, n), want), `${p.name}, words.${n}`);
        assert.equal(simd128.api.decodeText(file, n), portable.api.decodeText(file, n));
      }
      // The fold and the count of letters of its first lines.
      const outcome = (api, line) => {
        try {
          return [api.letters(line), api.fold(line)];
        } catch (e) {
          return [api.letters(line), e.status];
        }
      };
      for (let pos = 0, i = 0; i < 300 && pos < list.length; ++i) {
        const end = list.indexOf(10, pos) < 0 ? list.length : list.indexOf(10, pos);
        const line = list.subarray(pos, end);
        assert.deepEqual(outcome(simd128.api, line), outcome(portable.api, line));
        pos = end + 1;
      }
    });
  }
});
