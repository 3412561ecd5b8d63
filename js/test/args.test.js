// Every wrong argument the package is given: the class of what it throws
// and its message, which names the call and the argument; and the
// arguments at the edge of right, which answer as a right one does.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as zvdb from 'zvdb';

const files = zvdb.pack('apple\napply\nample\nApple\ncafé\n');
const words = new zvdb.Words(files);
const file = files.get(5);

// [what is called, the error's class (a ZvdbError's status), its message]
const wrong = [
  [() => words.count('5'), TypeError, 'Words.count: length "5" is not a number'],
  [() => words.count(0), RangeError, 'Words.count: length 0 is not a length 1 to 40'],
  [() => words.count(41), RangeError, 'Words.count: length 41 is not a length 1 to 40'],
  [() => words.count(1.5), TypeError, 'Words.count: length 1.5 is not a whole number'],
  [() => words.count(NaN), TypeError, 'Words.count: length NaN is not a whole number'],
  [() => words.count(null), TypeError, 'Words.count: length null is not a number'],
  [() => words.get(5, '0'), TypeError, 'Words.get: index "0" is not a number'],
  [() => words.get(5, -1), RangeError, 'Words.get: index -1 is not an index 0 or more'],
  [() => words.get(5, 0.5), TypeError, 'Words.get: index 0.5 is not a whole number'],
  [() => words.get(5), TypeError, 'Words.get: index undefined is not a number'],
  [() => words.get(0, 0), RangeError, 'Words.get: length 0 is not a length 1 to 40'],
  [() => words.get(2 ** 32 + 5, 0), RangeError, 'Words.get: length 4294967301 is not a length 1 to 40'],
  [() => words.has(5), TypeError, 'Words.has: word is a number, not a string or a Uint8Array'],
  [() => words.has(null), TypeError, 'Words.has: word is null, not a string or a Uint8Array'],
  [() => words.has('apple', 'Case'), RangeError, "Words.has: match \"Case\" is not one of 'exact', 'case', 'letters'"],
  [() => words.has('apple', 1), TypeError, "Words.has: match is a number, not one of 'exact', 'case', 'letters'"],
  [() => words.match('a.ple'), 'BAD_PATTERN', 'Words.match: pattern "a.ple" is not 1 to 40 squares, each a letter or ?'],
  [() => words.match('a ple'), 'BAD_PATTERN', 'Words.match: pattern "a ple" is not 1 to 40 squares, each a letter or ?'],
  [() => words.match(''), 'BAD_PATTERN', 'Words.match: pattern "" is not 1 to 40 squares, each a letter or ?'],
  [() => words.match('?'.repeat(41)), 'BAD_PATTERN', `Words.match: pattern "${'?'.repeat(41)}" is not 1 to 40 squares, each a letter or ?`],
  [() => words.match(`${'?'.repeat(39)}Œ`), 'BAD_PATTERN', `Words.match: pattern "${'?'.repeat(39)}Œ" is not 1 to 40 squares, each a letter or ?`],
  [() => words.match('straße'), 'BAD_PATTERN', 'Words.match: pattern "straße" is not 1 to 40 squares, each a letter or ?'],
  [() => words.match('don’t'), 'BAD_PATTERN', 'Words.match: pattern "don’t" is not 1 to 40 squares, each a letter or ?'],
  [() => words.match(5), TypeError, 'Words.match: pattern is a number, not a string'],
  [() => words.anagrams('x', null), TypeError, 'Words.anagrams: options are null, not an object'],
  [() => words.anagrams('x', 2), TypeError, 'Words.anagrams: options are a number, not an object'],
  [() => words.anagrams(['x']), TypeError, 'Words.anagrams: letters is an Array, not a string'],
  [() => words.anagrams('x', { blanks: -1 }), RangeError, 'Words.anagrams: blanks -1 is below 0'],
  [() => words.anagrams('x', { blanks: 1.5 }), TypeError, 'Words.anagrams: blanks 1.5 is not a whole number'],
  [() => words.anagrams('x', { blanks: '1' }), TypeError, 'Words.anagrams: blanks "1" is not a number'],
  [() => words.anagrams('x', { whole: 'false' }), TypeError, 'Words.anagrams: whole "false" is not true or false'],
  [() => words.anagrams('x', { whole: 0 }), TypeError, 'Words.anagrams: whole 0 is not true or false'],
  [() => new zvdb.Words([0, 120]), TypeError, 'new Words: files are an Array, not an archive, a Map or an object of word lengths to files'],
  [() => new zvdb.Words(), TypeError, 'new Words: files are undefined, not an archive, a Map or an object of word lengths to files'],
  [() => new zvdb.Words({ 'words.5': file }), TypeError, 'new Words: key "words.5" of the object is not a length 1 to 40'],
  [() => new zvdb.Words({ '05': file }), TypeError, 'new Words: key "05" of the object is not a length 1 to 40'],
  [() => new zvdb.Words({ 41: file }), RangeError, 'new Words: key "41" of the object is not a length 1 to 40'],
  [() => new zvdb.Words(new Map([['5', file]])), TypeError, 'new Words: key "5" of the map is not a length 1 to 40'],
  [() => new zvdb.Words(new Map([[0, file]])), RangeError, 'new Words: key 0 of the map is not a length 1 to 40'],
  [() => new zvdb.Words(new Map([[1.5, file]])), TypeError, 'new Words: key 1.5 of the map is not a length 1 to 40'],
  [() => new zvdb.Words(new Map([[5, 'apple']])), TypeError, 'new Words: the file of key 5 is a string, not a Uint8Array or an ArrayBuffer'],
  [() => new zvdb.Words({ 5: [0, 120] }), TypeError, 'new Words: the file of key "5" is an Array, not a Uint8Array or an ArrayBuffer'],
  [() => new zvdb.Writer(0), RangeError, 'new Writer: length 0 is not a length 1 to 40'],
  [() => new zvdb.Writer('5'), TypeError, 'new Writer: length "5" is not a number'],
  [() => new zvdb.Writer(5).add(5), TypeError, 'Writer.add: entry is a number, not a string or a Uint8Array'],
  [() => new zvdb.Writer(5).add('pear'), 'BAD_LENGTH', 'Writer.add: an entry whose number of letters is not the file\'s length'],
  [() => new zvdb.Reader(file, 41), RangeError, 'new Reader: length 41 is not a length 1 to 40'],
  [() => new zvdb.Reader('apple', 5), TypeError, 'new Reader: file is a string, not a Uint8Array or an ArrayBuffer'],
  [() => zvdb.decode(file, -1), RangeError, 'decode: length -1 is not a length 1 to 40'],
  [() => zvdb.decodeText(file), TypeError, 'decodeText: length undefined is not a number'],
  [() => zvdb.decodeBytes([0, 120], 5), TypeError, 'decodeBytes: file is an Array, not a Uint8Array or an ArrayBuffer'],
  [() => zvdb.fold(null), TypeError, 'fold: entry is null, not a string or a Uint8Array'],
  [() => zvdb.fold('1234'), 'NO_LETTERS', null],
  [() => zvdb.letters(42), TypeError, 'letters: entry is a number, not a string or a Uint8Array'],
  [() => zvdb.spellOut({}), TypeError, 'spellOut: entry is an Object, not a string or a Uint8Array'],
  [() => zvdb.pack(42), TypeError, 'pack: list is a number, not a Uint8Array or an ArrayBuffer'],
  [() => zvdb.pack('apple', { spellOut: 1 }), TypeError, 'pack: spellOut 1 is not true or false'],
  [() => zvdb.pack(new Uint8Array([0xff, 0xfe, 0x61, 0])), 'WIDE_TEXT', null],
  [() => zvdb.readZip('PK'), TypeError, 'readZip: archive is a string, not a Uint8Array or an ArrayBuffer'],
  [() => zvdb.readZip(new Uint8Array(3)), 'BAD_FILE', 'readZip: not a database archive, or damaged: not a zip archive: too short'],
];

test('a wrong argument: its class and its message', () => {
  for (const [call, kind, message] of wrong) {
    const where = call.toString();
    assert.throws(call, (e) => {
      if (typeof kind === 'string') {
        assert.ok(e instanceof zvdb.ZvdbError, `${where}: ${e}`);
        assert.equal(e.status, kind, where);
        if (message === null) assert.match(e.message, /^(fold|pack): ./, where);
      } else {
        assert.equal(e.constructor, kind, `${where}: ${e}`);
      }
      if (message !== null && !(typeof kind === 'string' && !['BAD_PATTERN', 'BAD_FILE'].includes(kind))) assert.equal(e.message, message, where);
      return true;
    });
  }
});

test('at the edge of right: the same answers as a right argument', () => {
  // Accents fold in a pattern as in an entry; either case.
  assert.deepEqual(words.match('applé'), words.match('apple'));
  assert.deepEqual(words.match('CAFÉ'), ['cafe']);
  assert.deepEqual(words.match('cafe\u0301'), ['cafe']);  // an accent apart (NFD)
  // '?' among the letters is a blank, as zvfind --letters takes it.
  assert.deepEqual(words.anagrams('lppa?'), words.anagrams('lppa', { blanks: 1 }));
  assert.deepEqual(words.anagrams('?pp??', { whole: false }), words.anagrams('pp', { blanks: 3, whole: false }));
  // Blanks beyond any entry's need are enough blanks, however many.
  for (const blanks of [40, 41, 2 ** 31 - 1, 2 ** 31, 2 ** 40, Number.MAX_SAFE_INTEGER]) {
    assert.deepEqual(words.anagrams('a', { blanks, whole: false }), words.anagrams('a', { blanks: 40, whole: false }), String(blanks));
    assert.deepEqual(words.anagrams('', { blanks }), [], String(blanks));
  }
  assert.deepEqual(words.anagrams('a', { blanks: 40, whole: false }).length, 5);
  // Spaces at either end alike, in has and in fold.
  for (const w of ['apple', ' apple', 'apple ', '  apple  '])
    assert.deepEqual([words.has(w), zvdb.fold(w)], [true, 'apple'], JSON.stringify(w));
  assert.equal(words.has(' ', 'letters'), false);
  // Options and lengths given as undefined are the defaults.
  assert.deepEqual(words.anagrams('lppae', undefined), words.anagrams('lppae', {}));
  assert.deepEqual(words.anagrams('lppae', { blanks: undefined, whole: undefined }), ['apple', 'Apple']);
  assert.equal(words.count(undefined), words.count());
  assert.equal(words.has('APPLE', undefined), true);
  // Files as ArrayBuffers.
  assert.deepEqual(zvdb.decode(file.slice().buffer, 5), zvdb.decode(file, 5));
  assert.deepEqual(zvdb.pack(new TextEncoder().encode('apple\n').buffer).get(5), zvdb.pack('apple\n').get(5));
});
