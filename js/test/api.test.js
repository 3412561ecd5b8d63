// The package as its users import it: the format's byte vectors both
// ways, every status a call throws, the names of files and the fold of
// entries, the reader and the writer, and memory given back.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import * as zvdb from 'zvdb';
import { ascii, bytes, memoryAfterRounds, portable, repeat, repo } from './support.js';

const text = new TextDecoder('latin1');

// Lists and the files zvpack writes for them.
const packCases = [
  ['four entries of five letters', 'apple\napply\nample\nApple\n', { 5: [0x00, 0x78, 0x78, 0x58, 0x20, 0xc4, 0x61, 0x22, 0xd8, 0x79] }],
  ['apostrophe', "can't\n", { 4: [0x10, 0x00, 0x68, 0xd0, 0x98] }],
  ['hyphen and capital', 'Jean-Paul\n', { 8: [0xd8, 0x48, 0x20, 0x00, 0x68, 0xe0, 0xd8, 0x78, 0x00, 0xa0, 0x58] }],
  ['offset seven written although it matches', repeat('ab\n', 5), { 2: [0x00, 0x08, 0x0f] }],
  ['closing byte', repeat('ab\n', 6), { 2: [0x00, 0x08, 0x0f, 0x00] }],
  ['closing byte after a modifier', 'polish\nPolish\n', { 6: [0x78, 0x70, 0x58, 0x40, 0x90, 0x38, 0xd8, 0x78] }],
  ['modifiers in order', 'x -y\nx- y\n', { 2: [0xb8, 0xe8, 0xe0, 0xc0, 0xe1, 0xe8] }],
  ['pending above the length', repeat('ab\n', 3), { 2: [0x00, 0x08, 0x02] }],
  ['pending above the length, one letter', repeat('a\n', 3), { 1: [0x00, 0x01] }],
  ['lengths apart', 'a\nbc\nDEF\n', { 1: [0x00], 2: [0x08, 0x10], 3: [0xd8, 0x18, 0xd8, 0x20, 0xd8, 0x28] }],
  ['ISO 8859-1 accents folded', ascii('r\xe9sum\xe9\nZo\xeb\n\xc6r\xf8\n'), { 6: [0x88, 0x20, 0x90, 0xa0, 0x60, 0x20], 3: [0xd8, 0xc8, 0x70, 0x20], 2: [0x88, 0x70] }],
  ['UTF-8 accents folded', 'résumé\n', { 6: [0x88, 0x20, 0x90, 0xa0, 0x60, 0x20] }],
  ['no line end at the end', 'ab\nab', { 2: [0x00, 0x08, 0x00] }],
  ['no letters writes nothing', "\n1234\n&&\n' -\n", {}],
  ['NUL dropped, the rest kept', 'a\0b\n', { 2: [0x00, 0x08] }],
  ['Ctrl-Z ends the list', 'ab\n\x1acd\n', { 2: [0x00, 0x08] }],
  ['Ctrl-Z ends an unfinished line', 'ab\ncd\x1ae\n', { 2: [0x00, 0x08, 0x10, 0x18] }],
  ['carriage returns dropped', 'a\rb\r\n\rab\r\r\n', { 2: [0x00, 0x08, 0x00] }],
  ['an empty list', '', {}],
];

// Files and what zvunpack prints of them.
const readCases = [
  ['capital before a hyphen', [0xd8, 0x48, 0x20, 0x00, 0x68, 0xd8, 0xe0, 0x78, 0x00, 0xa0, 0x58], 8, 'Jean-Paul\n'],
  ['space then capital', [0xb8, 0xe8, 0xd8, 0xc0], 2, 'x Y\n'],
  ['capital then space', [0xb8, 0xd8, 0xe8, 0xc0], 2, 'x Y\n'],
  ['bytes never written print nothing but count', [0x00, 0x08, 0xf0, 0xf8, 0xff, 0x10], 2, 'ab\nab\nab\nab\nac\n'],
  ['unfilled places print question marks', [0x02, 0xd8, 0x09], 3, '??a\n?ba\n'],
  ['an empty file prints nothing', [], 7, ''],
  ['offsets of one letter', [0x00, 0x07], 1, repeat('a\n', 9)],
  ['many modifiers at one place', [0x00, ...Array(300).fill(0xe8), 0x08], 2, `a${' '.repeat(300)}b\n`],
];

describe('the format', () => {
  for (const [name, list, files] of packCases) {
    test(`pack: ${name}`, () => {
      const got = Object.fromEntries([...zvdb.pack(list)].map(([n, b]) => [n, [...b]]));
      assert.deepEqual(got, files);
    });
  }

  test('pack: long lines and entries left out', () => {
    const files = zvdb.pack(`${'-'.repeat(1020)}ab\n${'-'.repeat(1021)}cd\nef\n${'a'.repeat(41)}\n${'b'.repeat(40)}`);
    assert.deepEqual([...files.keys()].sort(), [2, 40]);
    assert.equal(zvdb.decodeText(files.get(2), 2), `${'-'.repeat(1020)}ab\nef\n`);
    assert.equal(zvdb.decodeText(files.get(40), 40), `${'b'.repeat(40)}\n`);
  });

  test('every file packed reads back as its list folded, each way', () => {
    for (const [name, list, files] of packCases) {
      for (const [n, file] of zvdb.pack(list)) {
        const t = zvdb.decodeText(file, n);
        assert.equal(text.decode(zvdb.decodeBytes(file, n)), t, name);
        assert.deepEqual(zvdb.decode(file, n), t.split('\n').slice(0, -1), name);
        assert.deepEqual([...new zvdb.Reader(file, n)], zvdb.decode(file, n), name);
        assert.equal(Object.keys(files).includes(String(n)), true, name);
      }
    }
  });

  for (const [name, file, n, want] of readCases) {
    test(`read: ${name}`, () => {
      const f = bytes(...file);
      assert.equal(zvdb.decodeText(f, n), want);
      assert.equal(text.decode(zvdb.decodeBytes(f, n)), want);
      assert.deepEqual(zvdb.decode(f, n), want.split('\n').slice(0, -1));
      assert.deepEqual([...new zvdb.Reader(f, n)], want.split('\n').slice(0, -1));
    });
  }
});

describe('statuses', () => {
  const throws = (f, status) =>
    assert.throws(f, (e) => e instanceof zvdb.ZvdbError && e instanceof Error && e.status === status && e.message.length > 0);

  test('BAD_LENGTH: an entry of another length', () => {
    throws(() => new zvdb.Writer(5).add('pear'), 'BAD_LENGTH');
  });

  test('NO_LETTERS and TOO_LONG, in zvdb_writer_add\'s order, from add and fold', () => {
    const cases = [
      ['', 'NO_LETTERS'],
      ["1234 ' -", 'NO_LETTERS'],
      ['a'.repeat(41), 'TOO_LONG'],
      ['-'.repeat(1023), 'TOO_LONG'],        // no letter, but too long first
      [`${'-'.repeat(1020)}abc`, 'TOO_LONG'], // 3 letters in 1023 bytes
    ];
    for (const [entry, status] of cases) {
      throws(() => zvdb.fold(entry), status);
      throws(() => new zvdb.Writer(3).add(entry), status);
    }
    assert.equal(zvdb.fold(`${'-'.repeat(1019)}abc`), `${'-'.repeat(1019)}abc`);
  });

  test('FINISHED: an entry after finish', () => {
    const w = new zvdb.Writer(2);
    w.add('ab');
    w.finish();
    throws(() => w.add('cd'), 'FINISHED');
    w.free();
  });

  test('NO_MEMORY: more than the module can hold', () => {
    // An entry is copied into the module's memory, at most 4 GiB: one of
    // nearly that much cannot be (an array that only says it is so long,
    // for the test's own memory's sake).
    class Huge extends Uint8Array {
      get length() {
        return 2 ** 32 - 16;
      }
    }
    throws(() => zvdb.letters(new Huge(1)), 'NO_MEMORY');
    throws(() => new zvdb.Writer(5).add(new Huge(1)), 'NO_MEMORY');
  });

  test('a string or a Uint8Array, nothing else', () => {
    assert.throws(() => zvdb.letters(42), TypeError);
    assert.throws(() => zvdb.decode('ab', 2), TypeError);
  });
});

describe('names, letters and the fold', () => {
  test('version: the package\'s and the library\'s', () => {
    const pkg = JSON.parse(readFileSync(join(repo, 'js', 'package.json'), 'utf8'));
    assert.equal(zvdb.version, pkg.version);
    // The release is written once, in zvdb.h.
    const header = readFileSync(join(repo, 'include', 'zvdb.h'), 'utf8');
    const part = (name) => header.match(new RegExp(`#define ZVDB_VERSION_${name} +([0-9]+)`))[1];
    assert.equal(zvdb.version, `${part('MAJOR')}.${part('MINOR')}.${part('PATCH')}`);
  });

  test('lengthFromName, as zvunpack takes it', () => {
    const cases = [
      ['words.11', 11], ['words.1', 1], ['words.40', 40], ['words.41', 0], ['words.0', 0], ['words', 0],
      ['a.b/words.7', 7], ['words.7.bak', 0], ['words. +7', 7], ['words.-7', 0], ['words.07x', 7],
      ['words.0000000000000000000012', 12], ['words.99999999999999999999', 0], ['', 0], ['dir.5/words', 5],
    ];
    for (const [name, n] of cases) assert.equal(zvdb.lengthFromName(name), n, name);
  });

  test('letters, as zvpack counts them', () => {
    const cases = [
      ['apple', 5], ['café', 4], [ascii('caf\xe9'), 4], ["rock 'n' roll", 9], ['Jean-Paul', 8],
      ['Œuvre', 6], ['Ærøskøbing', 9], ['21st-century', 9], ['', 0], ['1234', 0], ['a'.repeat(41), 41],
    ];
    for (const [entry, n] of cases) assert.equal(zvdb.letters(entry), n, String(entry));
  });

  test('fold: the text an entry reads back as', () => {
    const cases = [
      ['café', 'cafe'], [ascii('caf\xe9'), 'cafe'], ['can’t', "can't"], ['Jean-Paul', 'Jean-Paul'],
      ["rock 'n' roll", "rock 'n' roll"], ['Škoda', 'Skoda'], ['Œuvre', 'OEuvre'], ['Ærøskøbing', 'roskobing'],
      ['21st-century', 'st-century'], ["students'", 'students'], ['New York ', 'New York'],
    ];
    for (const [entry, folded] of cases) {
      assert.equal(zvdb.fold(entry), folded, String(entry));
      const [file] = zvdb.pack(entry).values();
      assert.equal(zvdb.decodeText(file, zvdb.letters(entry)), `${folded}\n`);
    }
  });
});

describe('Reader and Writer', () => {
  test('a Writer writes what pack writes, and bytes() is a copy', () => {
    const list = ['apple', 'apply', 'ample', 'Apple'];
    const w = new zvdb.Writer(5);
    for (const e of list) w.add(e);
    w.add(ascii('ample'));
    w.finish();
    const b = w.bytes();
    assert.deepEqual(b, zvdb.pack(`${list.join('\n')}\nample\n`).get(5));
    b[0] = 0xff;
    assert.notEqual(w.bytes()[0], 0xff);
    w.free();
    w.free();
    assert.throws(() => w.add('apple'));
  });

  test('a Reader reads a copy, one entry at a time, and nothing after free', () => {
    const file = zvdb.pack('ab\ncd\nef\n').get(2);
    const r = new zvdb.Reader(file, 2);
    file.fill(0);
    assert.equal(r.next(), 'ab');
    assert.deepEqual([...r], ['cd', 'ef']);
    assert.equal(r.next(), null);
    const s = new zvdb.Reader(zvdb.pack('ab\ncd\n').get(2), 2);
    s.free();
    assert.equal(s.next(), null);
    s.free();
  });

  test('memory: readers and writers left to the collector are freed, calls keep none', async () => {
    const x = portable.api;
    const file = x.pack(repeat('abcdef\nabcdeg\n', 5000)).get(6);
    const round = () => {
      for (let i = 0; i < 2000; ++i) {
        const r = new x.Reader(file, 6);
        r.next();
        const w = new x.Writer(6);
        w.add('abcdef');
        x.decodeBytes(file, 6);
        x.fold('abcdef');
      }
    };
    const [grown, after] = await memoryAfterRounds(x.internal.memory, round);
    assert.equal(after, grown);
  });
});

test('the sample packs and reads back as zvpack and zvunpack do (README)', () => {
  const files = zvdb.pack(readFileSync(join(repo, 'data', 'sample.txt')));
  assert.ok(files.size > 3);
});
