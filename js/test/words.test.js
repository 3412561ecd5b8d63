// The fold, the spelling out and the word set as the package gives them:
// fold and spellOut against the C library's answers (zvpack and zvunpack,
// zvpack --spell-out), every question of a Words held against a plain
// scan of zvunpack's output and against zvfind, on the sample and on
// Debian's word lists; and the set's memory given back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import * as zvdb from 'zvdb';
import {
  ascii, memoryAfterRounds, modules, portable, randomBytes, repo, tempDir, wordLists, zvfind, zvpackFiles,
  zvunpackText,
} from './support.js';

const latin1 = new TextDecoder('latin1');
// A few of Debian's word lists installed, with apostrophes, hyphens,
// accents and capitals (the round trips of native.test.js take them all).
const fewLists = wordLists().filter((p) => /american-english$|german-medical|ngerman|french/.test(p));
const throws = (f, status) => assert.throws(f, (e) => e instanceof zvdb.ZvdbError && e.status === status);

// zvunpack's entries of zvpack's files: length -> entries in file order.
function nativeEntries(files) {
  const entries = new Map();
  for (const [n, file] of files) entries.set(n, latin1.decode(zvunpackText(file, n)).split('\n').slice(0, -1));
  return entries;
}

// What zvpack and zvunpack make of each entry: the C library's fold.
function nativeFolds(list) {
  const entries = nativeEntries(zvpackFiles(Buffer.concat(list.flatMap((e) => [Buffer.from(e), Buffer.from('\n')]))));
  const at = new Map();
  return list.map((e) => {
    const n = zvdb.letters(e);
    const i = at.get(n) ?? 0;
    at.set(n, i + 1);
    return entries.get(n)[i];
  });
}

describe('fold', () => {
  // What a player types, and what the entry is stored as.
  const cases = [
    ['Crème', 'Creme'], ['CAFÉ', 'CAFE'], [ascii('Cr\xe8me'), 'Creme'], ['NAÏVE', 'NAIVE'], ['naïve', 'naive'],
    ['don’t', "don't"], ['l‘homme', "l'homme"], ['rock ’n’ roll', "rock 'n' roll"], ['Jean–Paul', 'Jean-Paul'],
    ['co-op', 'co-op'], ['Straße', 'Strae'], ['Øresund', 'Oresund'], ['Šibenik', 'Sibenik'], ['Œuvre', 'OEuvre'],
    ['  spaced  out  ', 'spaced  out'], [' apple', 'apple'], ['New York', 'New York'], ['APPLE', 'APPLE'], ['a', 'a'],
  ];
  test('a player\'s input: accents, typographic apostrophes and dashes, capitals', () => {
    for (const [entry, folded] of cases) assert.equal(zvdb.fold(entry), folded, String(entry));
  });
  // A player's input without the spaces at either end, which zvpack
  // would keep before the first letter of a list's line.
  test('as zvpack and zvunpack fold it, the spaces at either end dropped', () => {
    const entries = cases.map(([e]) => (typeof e === 'string' ? e.replace(/^ +| +$/g, '') : e));
    assert.deepEqual(cases.map(([e]) => zvdb.fold(e)), nativeFolds(entries));
  });
  test('every line of the sample and of a few Debian lists folds to its entry as packed', () => {
    for (const path of [join(repo, 'data', 'sample.txt'), ...fewLists]) {
      const list = readFileSync(path);
      const files = zvdb.pack(list);
      const entries = new Map([...files].map(([n, file]) => [n, zvdb.decode(file, n)]));
      const at = new Map();
      for (let start = 0; start < list.length;) {
        let end = list.indexOf(10, start);
        if (end < 0) end = list.length;
        const line = list.subarray(start, end);
        start = end + 1;
        const n = zvdb.letters(line);
        if (n === 0 || n > 40 || line.length > 1022) {
          throws(() => zvdb.fold(line), n === 0 && line.length <= 1022 ? 'NO_LETTERS' : 'TOO_LONG');
          continue;
        }
        const i = at.get(n) ?? 0;
        at.set(n, i + 1);
        const folded = zvdb.fold(line);
        if (folded !== entries.get(n)[i]) assert.equal(folded, entries.get(n)[i], `${path}: ${latin1.decode(line)}`);
      }
    }
  });
});

describe('spellOut', () => {
  // ß, Æ, æ, Þ and þ spelt out; every other character as it is, in a
  // string (its UTF-8) and in ISO 8859-1 bytes alike.
  const cases = [
    ['Straße', 'Strasse'], ['Æbleskiver', 'AEbleskiver'], ['æble', 'aeble'], ['Þór', 'THór'], ['þorn', 'thorn'],
    ['ÆÞßþæ', 'AETHssthae'], ['café', 'café'], ['Øresund', 'Øresund'], ['apple', 'apple'], ['', ''],
    ['a\nß\r\n', 'a\nss\r\n'],
  ];
  test('a string gives a string, its UTF-8 spelt out', () => {
    for (const [entry, spelt] of cases) assert.equal(zvdb.spellOut(entry), spelt, entry);
  });
  test('bytes give bytes: UTF-8 keeps its size, ISO 8859-1 grows a byte a letter', () => {
    const utf8 = new TextEncoder();
    for (const [entry, spelt] of cases) {
      assert.deepEqual(zvdb.spellOut(utf8.encode(entry)), utf8.encode(spelt), entry);
      if ([...entry].every((c) => c.charCodeAt(0) < 256))
        assert.deepEqual(zvdb.spellOut(Buffer.from(entry, 'latin1')), new Uint8Array(Buffer.from(spelt, 'latin1')), entry);
    }
    // A line not UTF-8 is ISO 8859-1 throughout.
    assert.deepEqual(zvdb.spellOut(ascii('Stra\xdfe \xc3\x9f')), ascii('Strasse \xc3\x9f'));
  });
  test('a list all UTF-8 or all ISO 8859-1, spelt out, packs as zvpack --spell-out packs it', () => {
    const lists = wordLists().filter((p) => /ngerman|danish|faroese/.test(p));
    // Lines that the spelling makes too long, in ISO 8859-1, where it
    // grows them; the line limit is the line's as read.
    const crafted = [
      Buffer.from('Straße\nÆble\nþorn\nÞÆß\n', 'utf8'),
      Buffer.from(`Stra\xdfe\n\xc6ble\n${'\xdf'.repeat(20)}\n${'\xdf'.repeat(21)}\n${'-'.repeat(1015)}\xdf\xdf\xdf\xdfab\n` +
                  `${'-'.repeat(1012)}\xdf\xdf\xdf\xdfab\n${'-'.repeat(1022)}\n\xfe\n`, 'latin1'),
    ];
    for (const list of [...crafted, ...lists.map((p) => readFileSync(p))]) {
      const spelt = zvdb.pack(zvdb.spellOut(list));
      const native = zvpackFiles(list, ['--spell-out']);
      assert.deepEqual([...spelt.keys()].sort((a, b) => a - b), [...native.keys()].sort((a, b) => a - b));
      for (const [n, file] of spelt) assert.ok(Buffer.from(file).equals(Buffer.from(native.get(n))), `words.${n}`);
    }
  });
});

// The plain rules: an entry's letters lower case, the characters that
// take no square left out.
const lettersOf = (t) => t.toLowerCase().replace(/[ '-]/g, '');
const distinct = (texts) => [...new Set(texts)];

// A plain scan of the entries (length -> entries) for each question.
function plain(entries) {
  const all = [...entries.values()].flat();
  const exact = new Set(all);
  const anyCase = new Set(all.map((t) => t.toLowerCase()));
  const letters = new Set(all.map(lettersOf));
  const keys = new Map([...entries].map(([n, e]) => [n, e.map(lettersOf)]));
  const used = new Int32Array(128);
  return {
    has(word, match = 'case') {
      let f;
      try {
        f = zvdb.fold(word);
      } catch {
        return false;
      }
      return match === 'exact' ? exact.has(f) : match === 'case' ? anyCase.has(f.toLowerCase()) : letters.has(lettersOf(f));
    },
    // A pattern's squares: '?' or a character that folds to letters alone
    // (é as e); anything else throws BAD_PATTERN.
    match(pattern) {
      const squares = [...pattern.normalize('NFC')].map((c) => {
        if (c === '?') return c;
        try {
          const f = zvdb.fold(c);
          return /^[A-Za-z]+$/.test(f) ? f : null;
        } catch {
          return null;
        }
      });
      if (squares.includes(null) || squares.join('').length < 1 || squares.join('').length > 40) return 'BAD_PATTERN';
      return this.fits(squares.join('').toLowerCase());
    },
    fits(squares) {
      const fits = (k) => [...k].every((c, i) => squares[i] === '?' || squares[i] === c);
      return distinct((entries.get(squares.length) ?? []).filter((_, i) => fits(keys.get(squares.length)[i])));
    },
    // The entries whose letters, each taken from the given ones or from a
    // blank, are all there (whole: and use them all).
    anagrams(given, blanks = 0, whole = true) {
      const have = new Int32Array(128);
      let size = 0;
      for (const c of given.toLowerCase().replace(/[^a-z]/g, '')) ++have[c.charCodeAt(0)], ++size;
      const found = [];
      for (let n = 40; n >= 1; --n) {
        if (whole && n !== size + blanks) continue;
        const k = keys.get(n) ?? [];
        for (let i = 0; i < k.length; ++i) {
          let missing = 0;
          for (let j = 0; j < k[i].length; ++j) if (++used[k[i].charCodeAt(j)] > have[k[i].charCodeAt(j)]) ++missing;
          for (let j = 0; j < k[i].length; ++j) used[k[i].charCodeAt(j)] = 0;
          if (missing <= blanks) found.push(entries.get(n)[i]);
        }
      }
      return distinct(found);
    },
  };
}

// zvfind's answer over the files in a folder: its lines.
function zvfindLines(folder, args) {
  try {
    return execFileSync(zvfind, [...args, folder], { encoding: 'latin1', maxBuffer: 1 << 28 }).split('\n').slice(0, -1);
  } catch (e) {
    if (e.status === 1) return [];
    throw e;
  }
}

// Deterministic choices.
function chooser(seed) {
  let s = seed >>> 0 || 1;
  return (n) => {
    s ^= s << 13; s >>>= 0; s ^= s >>> 17; s ^= s << 5; s >>>= 0;
    return s % n;
  };
}

// Every question of a set of zvpack's files for list against the plain
// scan of zvunpack's output, and a few against zvfind.
function sameAsPlain(name, list) {
  const files = zvpackFiles(list);
  const entries = nativeEntries(files);
  const scan = plain(entries);
  const words = new zvdb.Words(files);
  const pick = chooser(name.length * 7919 + list.length);
  const t = tempDir();
  try {
    for (const [n, file] of files) writeFileSync(join(t.dir, `words.${n}`), file);
    const all = [...entries.values()].flat();
    assert.equal(words.count(), all.length);
    assert.deepEqual(words.lengths(), [...entries.keys()].sort((a, b) => a - b));
    for (let n = 1; n <= 40; ++n) {
      const e = entries.get(n) ?? [];
      assert.equal(words.count(n), e.length, `count(${n})`);
      for (let i = 0; i < e.length; ++i) if (words.get(n, i) !== e[i]) assert.equal(words.get(n, i), e[i], `get(${n}, ${i})`);
      assert.equal(words.get(n, e.length), '');
    }

    // Entries, each changed as a player might type it, and words that
    // are not entries.
    const samples = Array.from({ length: Math.min(300, all.length) }, () => all[pick(all.length)]);
    const queries = samples.flatMap((e) => {
      const i = pick(e.length);
      return [e, e.toUpperCase(), e.replace(/[ '-]/g, ''), e.replace(/e/, 'é'), e.replace(/'/g, '’'),
              e.slice(0, i) + 'qz'[pick(2)] + e.slice(i + 1), `${e}x`, e.slice(1)];
    });
    for (const q of [...queries, '', '1234', 'a'.repeat(41), 'ß']) {
      for (const match of ['exact', 'case', 'letters'])
        assert.equal(words.has(q, match), scan.has(q, match), `has(${JSON.stringify(q)}, '${match}')`);
      assert.equal(words.has(q), scan.has(q, 'case'), `has(${JSON.stringify(q)})`);
    }

    // Patterns of entries with squares made blank, in either case, and
    // patterns that fit nothing.
    const patterns = samples.slice(0, 100).map((e) => [...lettersOf(e)].map((c) => (pick(3) === 0 ? c : '?')).join(''))
      .map((p, i) => (i % 2 ? p.toUpperCase() : p));
    patterns.push('?', '??', '?????', 'a-b', 'a b', '', '?'.repeat(41), 'é', 'ÉCOLE', 'Œ???', '3', 'ß');
    const matched = (p) => {
      try {
        return words.match(p);
      } catch (e) {
        return e.status;
      }
    };
    for (const p of patterns) assert.deepEqual(matched(p), scan.match(p), `match(${p})`);

    // Anagrams with blanks, whole and a rack.
    const asked = [];
    for (const e of samples.slice(0, 16)) {
      const letters = [...lettersOf(e)].sort(() => pick(3) - 1).join('');
      asked.push([letters, 0, true], [letters.slice(1), 1, true], [letters.slice(2), 2, true],
                 [letters.slice(0, 8), 0, false], [letters.slice(0, 6), 1, false]);
    }
    asked.push(['', 0, true], ['', 1, true], ['', 2, false], ['APPLE', 0, true]);
    for (const [letters, blanks, whole] of asked)
      assert.deepEqual(words.anagrams(letters, { blanks, whole }), scan.anagrams(letters, blanks, whole),
                       `anagrams(${letters}, ${blanks}, ${whole})`);

    // zvfind on the same files gives the same answers.
    for (const p of patterns.slice(0, 4)) assert.deepEqual(words.match(p), zvfindLines(t.dir, [p]), `zvfind ${p}`);
    // A '?' among the letters is a blank, as zvfind takes it.
    for (const [letters, blanks, whole] of asked.slice(0, 8)) {
      const arg = [...letters + '?'.repeat(blanks)].sort(() => pick(3) - 1).join('');
      if (!arg) continue;
      const native = zvfindLines(t.dir, [whole ? '--letters' : '--rack', arg]);
      assert.deepEqual(words.anagrams(letters, { blanks, whole }), native, `zvfind ${arg}`);
      assert.deepEqual(words.anagrams(arg, { whole }), native, `anagrams('${arg}')`);
    }
    for (const q of queries.slice(0, 8)) {
      let status = 0;
      try {
        execFileSync(zvfind, ['--is', q, t.dir], { stdio: 'ignore' });
      } catch (e) {
        status = e.status;
      }
      assert.equal(status, words.has(q) ? 0 : 1, `zvfind --is ${q}`);
    }
  } finally {
    words.free();
    t.remove();
  }
}

describe('Words against a plain scan of the entries', () => {
  test('the sample', () => sameAsPlain('sample', readFileSync(join(repo, 'data', 'sample.txt'))));
  test('Debian\'s word lists are installed', () => assert.ok(fewLists.length > 0, 'no list of those in /usr/share/dict'));
  for (const path of fewLists) test(path, () => sameAsPlain(path, readFileSync(path)));

  // A set reads its files by the module's reader paths: the package's
  // (SIMD128 where it runs) is held above, the other one here.
  test('both modules\' sets hold the same entries', () => {
    for (const path of [join(repo, 'data', 'sample.txt'), ...fewLists]) {
      const files = zvdb.pack(readFileSync(path));
      const sets = modules.map((m) => new m.api.Words(files));
      for (const [n, file] of files) {
        const entries = zvdb.decode(file, n);
        for (const w of sets) {
          assert.equal(w.count(n), entries.length, `${path}: words.${n}`);
          for (let i = 0; i < entries.length; ++i)
            if (w.get(n, i) !== entries[i]) assert.equal(w.get(n, i), entries[i], `${path}: words.${n}, ${i}`);
          assert.deepEqual(w.match('?'.repeat(n)), distinct(entries), `${path}: words.${n}`);
        }
      }
      for (const w of sets) w.free();
    }
  });
});

describe('Words', () => {
  const sample = 'apple\napply\nample\nApple\napple\nrock \'n\' roll\nrock-n-roll\nco-op\ncoop\nCrème brûlée\n';

  test('duplicates counted and got, reported once', () => {
    const w = new zvdb.Words(zvdb.pack(sample));
    assert.equal(w.count(5), 5);
    assert.equal(w.count(), 10);
    assert.deepEqual([0, 1, 2, 3, 4, 5].map((i) => w.get(5, i)), ['apple', 'apply', 'ample', 'Apple', 'apple', '']);
    assert.deepEqual(w.match('a??le'), ['apple', 'ample', 'Apple']);
    assert.deepEqual(w.anagrams('PPLEA'), ['apple', 'Apple']);
    assert.deepEqual(w.anagrams('PPLEAOCO'), []);  // whole by default
    assert.deepEqual(w.anagrams('PPLEAOCO', { whole: false }), ['apple', 'Apple', 'co-op', 'coop']);
    assert.deepEqual(w.anagrams('ppla', { blanks: 1 }), ['apple', 'apply', 'Apple']);
    assert.deepEqual(w.anagrams('opcoz', { whole: false }), ['co-op', 'coop']);
    w.free();
  });

  test('has under each match', () => {
    const w = new zvdb.Words(zvdb.pack(sample));
    const cases = [
      // word, exact, case (the default), letters
      ['apple', true, true, true], ['APPLE', false, true, true], ['Apple', true, true, true],
      ['rock ’n’ roll', true, true, true], ['rocknroll', false, false, true], ['ROCK-N-ROLL', false, true, true],
      ['co-op', true, true, true], ['CO OP', false, false, true], ['crème brûlée', false, true, true],
      ['Crème brûlée', true, true, true], ['creme-brulee', false, false, true], ['appl', false, false, false],
      ['', false, false, false], ['1234', false, false, false], ['a'.repeat(41), false, false, false],
    ];
    for (const [word, exact, anyCase, letters] of cases) {
      assert.equal(w.has(word, 'exact'), exact, `${word} exact`);
      assert.equal(w.has(word, 'case'), anyCase, `${word} case`);
      assert.equal(w.has(word), anyCase, `${word}`);
      assert.equal(w.has(word, 'letters'), letters, `${word} letters`);
    }
    assert.equal(w.has(ascii('Cr\xe8me br\xfbl\xe9e'), 'exact'), true);
    assert.throws(() => w.has('apple', 'Case'), RangeError);
    w.free();
  });

  test('patterns and letters the C strings cannot hold, blanks that are not whole', () => {
    const w = new zvdb.Words(zvdb.pack(sample));
    throws(() => w.match('a??\0le'), 'BAD_PATTERN');
    throws(() => w.match('a??le\0'), 'BAD_PATTERN');
    assert.deepEqual(w.anagrams('ppl\0ea'), ['apple', 'Apple']);
    assert.deepEqual(w.anagrams(`pplea${' '.repeat(1017)}`), ['apple', 'Apple']);
    assert.deepEqual(w.anagrams(`pplea${' '.repeat(1018)}`), []);  // more than 1022 bytes
    assert.deepEqual(w.anagrams('Crèmebrûlée'), ['Crème brûlée'].map((e) => zvdb.fold(e)));
    assert.throws(() => w.anagrams('apple', { blanks: 1.5 }), TypeError);
    assert.throws(() => w.match(5), TypeError);
    w.free();
  });

  test('a set of any bytes reads its files as decode does', () => {
    const files = new Map();
    for (let n = 1; n <= 40; ++n) files.set(n, randomBytes(300 + n, n * 104729));
    const w = new zvdb.Words(files);
    let all = 0;
    for (const [n, file] of files) {
      const entries = zvdb.decode(file, n);
      all += entries.length;
      assert.equal(w.count(n), entries.length);
      assert.deepEqual(entries.map((_, i) => w.get(n, i)), entries);
      assert.deepEqual(w.match('?'.repeat(n)), distinct(entries));
    }
    assert.equal(w.count(), all);
    w.free();
  });

  test('the files: a Map or an object of length to bytes or an ArrayBuffer, each copied', () => {
    const files = zvdb.pack('apple\n');
    const w = new zvdb.Words(files);
    files.get(5).fill(0);
    assert.deepEqual(w.match('?????'), ['apple']);
    w.free();
    const empty = new zvdb.Words(new Map());
    assert.equal(empty.count(), 0);
    assert.deepEqual(empty.match('?'), []);
    assert.equal(empty.has('a'), false);
    empty.free();
    // A plain object of lengths, and an ArrayBuffer, as fetch gives it.
    const buffer = zvdb.pack('apple\n').get(5).slice().buffer;
    for (const given of [{ 5: buffer }, new Map([[5, buffer]]), Object.assign(Object.create(null), { 5: files.get(5) })]) {
      const v = new zvdb.Words(given);
      assert.equal(v.count(5), 1);
      v.free();
    }
  });

  test('an index past the end gets \'\'; the lengths present', () => {
    const w = new zvdb.Words(zvdb.pack(sample));
    for (const [n, i] of [[5, 5], [5, 2 ** 32], [5, 2 ** 32 + 1], [5, Number.MAX_SAFE_INTEGER], [1, 0], [40, 0]])
      assert.equal(w.get(n, i), '', `${n}, ${i}`);
    assert.deepEqual(w.lengths(), [4, 5, 9, 11]);
    w.free();
  });

  test('free(): the set answers no more, and twice is once', () => {
    const w = new zvdb.Words(zvdb.pack(sample));
    w.free();
    w.free();
    for (const ask of [() => w.count(), () => w.get(5, 0), () => w.has('apple'), () => w.match('?'), () => w.anagrams('a')])
      throws(ask, 'FINISHED');
  });

  test('memory: sets left to the collector are freed, questions keep none', async () => {
    const x = portable.api;
    const files = x.pack(readFileSync(join(repo, 'data', 'sample.txt')));
    const big = x.pack(Array.from({ length: 20000 }, (_, i) => `word${i.toString(26)}`).join('\n'));
    const round = () => {
      for (let i = 0; i < 300; ++i) {
        const w = new x.Words(files);
        w.match('?????');
        w.anagrams('pleapy', { whole: false, blanks: 1 });
        w.has('apple');
        w.get(5, 0);
        x.spellOut('Straße');
        x.fold('Crème');
      }
      const b = new x.Words(big);
      b.match('word???');
      b.free();
    };
    const [grown, after] = await memoryAfterRounds(x.internal.memory, round);
    assert.equal(after, grown);
  });
});

// A game that loads a set again and again, leaving each to the collector
// (which the README allows): the module's memory stays within a few sets,
// as each set tells the collector what it weighs in the module.
test('memory: sets loaded again and again without free() stay bounded', async () => {
  const { Words } = await import('../src/main.js');
  const { mainModule } = await import('../src/main.js');
  const big = wordLists().find((p) => /american-english-insane$/.test(p));
  const list = big ? readFileSync(big) : Array.from({ length: 600000 }, (_, i) => `w${i.toString(26)}`).join('\n');
  const files = zvdb.pack(list);
  const memory = () => mainModule.memory().byteLength;
  const before = memory();
  new Words(files).free();
  const one = memory() - before;
  for (let i = 0; i < 30; ++i) {
    new Words(files).has('apple');
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  const sets = (memory() - before) / Math.max(one, 1);
  assert.ok(sets < 15, `30 sets left to the collector hold ${sets.toFixed(1)} sets' memory (a set ${(one / 2 ** 20).toFixed(1)} MiB)`);
});
