// The word set (zvdb_words) over the main module (zvdb.wasm), whose Memory
// memory() gives: the entries of a database copied into the module once
// and indexed there. A search's texts come out in one block
// (js/src/binding.cpp gathers them), split here: a call into the module
// per question, not per entry.
import { matches, maxLength } from '../dist/zvdb-h.js';
import {
  BAD_PATTERN, booleanArg, bytesArg, countArg, entryArg, indexArg, lengthArg, optionsArg, stringArg, typeOf,
  ZvdbError,
} from './errors.js';
import { utf8Of } from './memory.js';

// The files of a set: a Map of length to bytes, or a plain object whose
// keys are the lengths ("5"); each key and file checked, the error naming
// the key. An archive's bytes are null here.
function filesOf(files) {
  const where = 'new Words';
  if (files instanceof Uint8Array || files instanceof ArrayBuffer) return null;
  const isMap = files instanceof Map;
  const plain = !isMap && files !== null && typeof files === 'object' &&
    [Object.prototype, null].includes(Object.getPrototypeOf(files));
  if (!isMap && !plain)
    throw new TypeError(`${where}: files are ${typeOf(files)}, not an archive, a Map or an object of word lengths to files`);
  const list = [];
  for (const [key, file] of isMap ? files : Object.entries(files)) {
    const shown = typeof key === 'string' ? JSON.stringify(key) : String(key);
    const length = isMap ? key : /^[1-9][0-9]?$/.test(key) ? Number(key) : NaN;
    if (!Number.isInteger(length))
      throw new TypeError(`${where}: key ${shown} of the ${isMap ? 'map' : 'object'} is not a length 1 to ${maxLength}`);
    if (length < 1 || length > maxLength)
      throw new RangeError(`${where}: key ${shown} of the ${isMap ? 'map' : 'object'} is not a length 1 to ${maxLength}`);
    list.push([length, bytesArg(where, file, `the file of key ${shown}`)]);
  }
  return list;
}

// A crossword pattern as the C library takes it, one ASCII letter or '?' a
// square, or null where it is none: each other character folded as an
// entry's (é as e, Œ as OE) must give letters alone.
function squaresOf(pattern, fold) {
  if (/^[A-Za-z?]*$/.test(pattern)) return pattern.length >= 1 && pattern.length <= maxLength ? pattern : null;
  let squares = '';
  for (const c of pattern.normalize('NFC')) {
    if (squares.length > maxLength) return null;
    if (/^[A-Za-z?]$/.test(c)) {
      squares += c;
      continue;
    }
    const folded = fold(c);
    if (folded === null || !/^[A-Za-z]+$/.test(folded)) return null;
    squares += folded;
  }
  return squares.length >= 1 && squares.length <= maxLength ? squares : null;
}

export function wordsCalls(memory) {
  const owned = new FinalizationRegistry((release) => release());
  // What a set takes of the module's memory, for a byte of its files: a
  // first guess, raised to what the sets loaded took, so that a set's
  // allocations find the memory they need grown at once, not a little at
  // each of them.
  let cost = 4;

  class Words {
    #m;
    #words = 0;
    #token = {};
    #weight;
    constructor(files) {
      const where = 'new Words';
      const archive = filesOf(files) === null ? bytesArg(where, files, 'archive') : null;
      const list = archive ? [[0, archive]] : filesOf(files);
      const m = (this.#m = memory());
      const { x } = m;
      let total = 0;
      let largest = 0;
      for (const [, file] of list) {
        total += file.length;
        largest = Math.max(largest, file.length);
      }
      m.reserve(Math.ceil(total * cost) + largest);
      const reserved = m.byteLength;
      m.check(x.zvdb_words_new(m.out), 'new Words');
      const words = m.word(m.out);
      try {
        for (const [length, file] of list)
          m.withCopy(file, 0, where, (p) => {
            if (length !== 0) return m.check(x.zvdb_words_add_file(words, p, file.length, length), where);
            const status = x.zvdb_words_add_zip(words, p, file.length);
            if (status === 0) return undefined;
            // What was wrong, as zvdb_zip_read tells it.
            return m.withBlock(8 * maxLength + 4, where, (block) => {
              x.zvdb_zip_read(p, file.length, block, block + 4 * maxLength, block + 8 * maxLength);
              m.failArchive(status, where, m.cString(m.word(block + 8 * maxLength)));
            });
          });
      } catch (e) {
        x.zvdb_words_free(words);
        throw e;
      }
      if (m.byteLength > reserved && total > 0) cost += (m.byteLength - reserved) / total;
      this.#weight = new ArrayBuffer(Math.ceil(total * cost));
      this.#words = words;
      owned.register(this, () => x.zvdb_words_free(words), this.#token);
    }
    #live(where) {
      if (this.#words === 0) throw new ZvdbError('FINISHED', `${where}: the word set was freed`);
      return this.#words;
    }
    // The entries of that length, duplicates too; of all lengths without
    // one.
    count(length) {
      const w = this.#live('Words.count');
      return this.#m.x.zvdb_words_count(w, length === undefined ? 0 : lengthArg('Words.count', length)) >>> 0;
    }
    // The lengths that have an entry, in increasing order.
    lengths() {
      const w = this.#live('Words.lengths');
      const found = [];
      for (let n = 1; n <= maxLength; ++n) if (this.#m.x.zvdb_words_count(w, n) !== 0) found.push(n);
      return found;
    }
    // The entry at index (from 0) of that length in file order; '' past
    // the end (no entry is empty), as String.prototype.charAt.
    get(length, index) {
      const w = this.#live('Words.get');
      lengthArg('Words.get', length);
      indexArg('Words.get', index);
      const m = this.#m;
      if (index >= 2 ** 32 || !m.x.zvdb_words_get(w, length, index, m.out, m.out + 4)) return '';
      return m.ascii(m.word(m.out), m.word(m.out + 4));
    }
    // Whether the word, folded as fold() folds it, is an entry under match
    // ('case' unless told): zvdb_words_contains. The word goes straight
    // into the module's entry region: no allocation.
    has(word, match) {
      const w = this.#live('Words.has');
      const how = match === undefined ? matches.case : matchOf(match);
      const m = this.#m;
      if (typeof word !== 'string') entryArg('Words.has', word, 'word');
      if (m.put(word)) {
        m.trimSpaces();
        return m.x.zvdb_words_contains(w, m.entry + m.at, m.size, how) !== 0;
      }
      return m.withEntry(word, 'Words.has', true, (p, n) => m.x.zvdb_words_contains(w, p, n, how) !== 0);
    }
    // The distinct entries that fit the pattern: a letter or '?' a square.
    match(pattern) {
      const w = this.#live('Words.match');
      stringArg('Words.match', pattern, 'pattern');
      const m = this.#m;
      const squares = squaresOf(pattern, (c) => foldOf(m, c));
      if (squares === null)
        throw new ZvdbError(BAD_PATTERN, `Words.match: pattern ${JSON.stringify(pattern)} is not 1 to ${maxLength} squares, each a letter or ?`);
      return this.#found(utf8Of(squares), (p, n) => m.x.zvjs_words_match(w, p, n, m.out, m.out + 4));
    }
    // The distinct entries of these letters and blanks (whole, the
    // default), or made from some of them (a rack: whole false); a '?'
    // among the letters is a blank.
    anagrams(letters, options) {
      const w = this.#live('Words.anagrams');
      stringArg('Words.anagrams', letters, 'letters');
      const { blanks = 0, whole = true } = optionsArg('Words.anagrams', options);
      countArg('Words.anagrams', blanks, 'blanks');
      booleanArg('Words.anagrams', whole, 'whole');
      const given = letters.split('?');
      // No entry needs more blanks than it has letters: more are the same
      // as enough, whole or not.
      const n = Math.min(blanks + given.length - 1, maxLength + 1);
      const m = this.#m;
      return this.#found(utf8Of(given.join('')), (p, size) => m.x.zvjs_words_anagrams(w, p, size, n, whole ? 1 : 0, m.out, m.out + 4));
    }
    // The texts search(p, size) gathers for the bytes b (at p).
    #found(b, search) {
      const m = this.#m;
      const [block, size] = m.withCopy(b, 0, 'Words', (p) => {
        m.check(search(p, b.length), 'Words');
        return [m.word(m.out), m.word(m.out + 4)];
      });
      try {
        const texts = m.ascii(block, size).split('\n');
        texts.pop();
        return texts;
      } finally {
        m.x.free(block);
      }
    }
    free() {
      if (this.#words === 0) return;
      owned.unregister(this.#token);
      this.#m.x.zvdb_words_free(this.#words);
      this.#words = 0;
    }
    [Symbol.dispose ?? Symbol.for('Symbol.dispose')]() {
      this.free();
    }
  }

  return { Words };
}

function matchOf(match) {
  if (typeof match === 'string' && Object.hasOwn(matches, match)) return matches[match];
  const names = Object.keys(matches).map((k) => `'${k}'`).join(', ');
  if (typeof match !== 'string') throw new TypeError(`Words.has: match is ${typeOf(match)}, not one of ${names}`);
  throw new RangeError(`Words.has: match ${JSON.stringify(match)} is not one of ${names}`);
}

// The fold of one character of a pattern, or null where it folds to none.
function foldOf(m, c) {
  if (!m.put(c)) return null;
  if (m.x.zvdb_fold(m.entry, m.size, m.folded, m.size + 40, m.out) !== 0) return null;
  return m.ascii(m.folded, m.word(m.out));
}
