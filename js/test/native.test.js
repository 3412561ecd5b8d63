// The package against the native programs of the same tree: zvpack's
// files for the sample and for every Debian word list installed, zvunpack's
// output for each of them and for bytes zvpack never writes.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import * as zvdb from 'zvdb';
import { randomBytes, repo, wordLists, zvpack, zvpackFiles, zvunpack, zvunpackText } from './support.js';

assert.ok(existsSync(zvpack) && existsSync(zvunpack), `the native programs (${zvpack}, ${zvunpack}): build them first`);

const latin1 = new TextDecoder('latin1');

// Every file of a list as the package packs it and zvpack does, and each
// read back both ways.
function sameAsNative(list) {
  const files = zvdb.pack(list);
  const native = zvpackFiles(list);
  assert.deepEqual([...files.keys()].sort((a, b) => a - b), [...native.keys()].sort((a, b) => a - b));
  for (const [n, file] of files) {
    assert.ok(Buffer.from(file).equals(Buffer.from(native.get(n))), `words.${n} differs from zvpack's`);
    const text = zvunpackText(file, n);
    const bytes = zvdb.decodeBytes(file, n);
    assert.ok(Buffer.from(bytes).equals(Buffer.from(text)), `words.${n} reads otherwise than zvunpack reads it`);
    const entries = latin1.decode(text).split('\n').slice(0, -1);
    let i = 0;
    for (const e of new zvdb.Reader(file, n)) assert.equal(e, entries[i++], `entry ${i} of words.${n}`);
    assert.equal(i, entries.length);
  }
  // A list of UTF-8 packs as a string as its bytes do.
  let string = null;
  try {
    string = new TextDecoder('utf-8', { fatal: true }).decode(list);
  } catch {}
  if (string !== null) {
    const again = zvdb.pack(string);
    assert.deepEqual([...again.keys()], [...files.keys()]);
    for (const [n, file] of files) assert.deepEqual(again.get(n), file);
  }
  return files;
}

describe('round trips', () => {
  test('the sample', () => {
    const list = readFileSync(join(repo, 'data', 'sample.txt'));
    sameAsNative(list);
  });

  const lists = wordLists();
  test('Debian\'s word lists are installed', () => assert.ok(lists.length > 0, 'no list in /usr/share/dict'));
  for (const path of lists) test(path, () => sameAsNative(readFileSync(path)));

  test('a list with carriage returns, Ctrl-Z, long lines and no last line end', () => {
    const lines = readFileSync(join(repo, 'data', 'sample.txt'), 'latin1').split('\n');
    const list = `${lines.join('\r\n')}\n${'x'.repeat(1023)}\n${'y'.repeat(45)}\nlast\x1aafter\n`;
    sameAsNative(Buffer.from(list, 'latin1'));
    sameAsNative(Buffer.from(`${lines.join('\n')}\nno end`, 'latin1'));
  });
});

describe('any bytes read as zvunpack reads them', () => {
  // Sizes around the chunks, around the package's pieces of 1 MiB, and a
  // file of any bytes for every length.
  const sizes = [1, 2, 31, 32, 33, 127, 128, 129, 1000, 4099];
  for (let n = 1; n <= 40; ++n) {
    test(`length ${n}`, () => {
      for (const size of sizes) {
        const file = randomBytes(size, n * 7919 + size);
        const text = zvunpackText(file, n);
        assert.ok(Buffer.from(zvdb.decodeBytes(file, n)).equals(Buffer.from(text)), `${size} bytes`);
        assert.equal(zvdb.decodeText(file, n), latin1.decode(text), `${size} bytes`);
      }
    });
  }
  test('files across the pieces the package reads', () => {
    for (const [size, n] of [[(1 << 20) - 1, 3], [1 << 20, 11], [(1 << 20) + 77, 40], [3 << 20, 1]]) {
      const file = randomBytes(size, size);
      assert.ok(Buffer.from(zvdb.decodeBytes(file, n)).equals(Buffer.from(zvunpackText(file, n))), `${size} bytes, length ${n}`);
    }
  });
});
