// The package's calls over one instance of a libzvdb module (js/wasm.cmake):
// bind(instance) gives every name index.js exports. The module's memory is
// this file's business: each call copies its input into memory it takes
// with malloc and frees before it returns, and a Reader, Writer or Words
// frees its own when free() is called or, failing that, when it is
// collected.

// zvdb.h's statuses, in the order of its enum, without ZVDB_.
const statusNames = ['OK', 'BAD_LENGTH', 'NO_ROOM', 'NO_MEMORY', 'NO_LETTERS', 'TOO_LONG', 'READ_ERROR', 'FINISHED'];

export class ZvdbError extends Error {
  constructor(status, message) {
    super(message);
    this.name = 'ZvdbError';
    this.status = status;
  }
}

// The instances bound: their constructors have run.
const bound = new WeakSet();

// How much of a file goes into the module at once.
const piece = 1 << 20;

export function bind(instance) {
  const x = instance.exports;
  // The module's constructors, once, before any call (js/wasm.cmake).
  if (!bound.has(instance)) {
    bound.add(instance);
    x.__wasm_call_ctors();
  }
  const encoder = new TextEncoder();
  const latin1 = new TextDecoder('latin1');  // a read entry is ASCII
  const utf8 = new TextDecoder();
  // A view of the memory, made again after the memory grows. The module's
  // pointers and sizes come back as signed 32-bit numbers: >>> 0 makes
  // those above 2 GiB what they are.
  let heap = new Uint8Array(x.memory.buffer);
  let words = new Uint32Array(x.memory.buffer);  // WebAssembly is little-endian, as every JS host is
  const fresh = () => {
    if (heap.buffer !== x.memory.buffer) {
      heap = new Uint8Array(x.memory.buffer);
      words = new Uint32Array(x.memory.buffer);
    }
  };
  const bytesAt = (p, n) => {
    fresh();
    return heap.subarray(p, p + n);
  };
  const word = (p) => {  // p a multiple of 4
    fresh();
    return words[p >>> 2];
  };
  const cString = (p) => {
    const b = bytesAt(p, 4096);
    return latin1.decode(b.subarray(0, b.indexOf(0)));
  };

  const fail = (status) => {
    throw new ZvdbError(statusNames[status] ?? String(status), cString(x.zvdb_status_text(status) >>> 0));
  };
  const check = (status) => {
    if (status !== 0) fail(status);
  };
  const alloc = (n) => {
    const p = n < 2 ** 32 ? x.malloc(Math.max(n, 1)) >>> 0 : 0;
    if (p === 0) fail(3);
    return p;
  };
  // Runs use(p) over n bytes of the module's memory, freed after.
  const withBlock = (n, use) => {
    const p = alloc(n);
    try {
      return use(p);
    } finally {
      x.free(p);
    }
  };
  // Runs use(p) over a block holding the bytes b, with room bytes after
  // them, freed after.
  const withCopy = (b, room, use) =>
    withBlock(b.length + room, (p) => {
      bytesAt(p, b.length).set(b);
      return use(p);
    });
  // Runs use(p) over the bytes b as a C string (a NUL after them).
  const withCString = (b, use) =>
    withCopy(b, 1, (p) => {
      bytesAt(p + b.length, 1)[0] = 0;
      return use(p);
    });
  // An entry's bytes: a string's UTF-8, a Uint8Array as it is.
  const bytesOf = (entry) => {
    if (typeof entry === 'string') return encoder.encode(entry);
    if (entry instanceof Uint8Array) return entry;
    throw new TypeError('an entry is a string or a Uint8Array');
  };
  const checkLength = (length) => {
    if (!Number.isInteger(length) || length < 1 || length > 40) fail(1);
  };

  // Four words of scratch for the calls' results through pointers.
  const out = alloc(16);

  const version = cString(x.zvdb_version() >>> 0);

  function lengthFromName(name) {
    const b = encoder.encode(String(name));
    return withCString(b, (p) => x.zvdb_length_from_name(p));
  }

  function letters(entry) {
    const b = bytesOf(entry);
    return withCopy(b, 0, (p) => x.zvdb_letters(p, b.length));
  }

  function fold(entry) {
    const b = bytesOf(entry);
    const room = b.length + 40;  // zvdb_fold's bound: size + ZVDB_MAX_LENGTH
    return withCopy(b, room, (p) => {
      check(x.zvdb_fold(p, b.length, p + b.length, room, out));
      return latin1.decode(bytesAt(p + b.length, word(out)));
    });
  }

  // A string spelt out is its UTF-8 spelt out, given back as a string;
  // bytes (ISO 8859-1 or UTF-8, as the C library tells them) as bytes.
  function spellOut(entry) {
    const b = bytesOf(entry);
    const room = 2 * b.length;  // zvdb_spell_out's bound
    const spelt = withCopy(b, room, (p) => {
      check(x.zvdb_spell_out(p, b.length, p + b.length, room, out));
      return bytesAt(p + b.length, word(out)).slice();
    });
    return typeof entry === 'string' ? utf8.decode(spelt) : spelt;
  }

  // The text of a whole file, each entry with its "\n": the file fed to a
  // decoder a piece at a time, its text put straight into one block of the
  // module's memory, grown as it comes; use(text) is given a view of it,
  // valid until use returns. The text is copied out of the module once.
  function decodeInModule(file, length, use) {
    if (!(file instanceof Uint8Array)) throw new TypeError('a file is a Uint8Array');
    checkLength(length);
    check(x.zvdb_decoder_new(out, length));
    const d = word(out);
    const inSize = Math.min(file.length, piece);
    const pieceRoom = x.zvdb_text_bound(inSize, length) >>> 0;
    // A first guess: three bytes of text a byte of file, as for most files.
    let room = Math.min(file.length * 3, 2 ** 31) + pieceRoom;
    const q = x.malloc(inSize) >>> 0;
    let text = q === 0 ? 0 : x.malloc(room) >>> 0;
    try {
      if (text === 0) fail(3);
      let used = 0;
      for (let pos = 0; ; pos += inSize) {
        if (room - used < pieceRoom) {
          const grown = x.realloc(text, (room = Math.min(room * 2, 2 ** 32 - 2 ** 16))) >>> 0;
          if (grown === 0 || room - used < pieceRoom) fail(3);
          text = grown;
        }
        if (pos >= file.length) {
          x.zvdb_decoder_finish(d, text + used, out);
          used += word(out);
          break;
        }
        const part = file.subarray(pos, pos + inSize);
        bytesAt(q, part.length).set(part);
        x.zvdb_decoder_update(d, q, part.length, text + used, out);
        used += word(out);
      }
      return use(bytesAt(text, used));
    } finally {
      x.free(text);
      x.free(q);
      x.zvdb_decoder_free(d);
    }
  }

  function decodeBytes(file, length) {
    return decodeInModule(file, length, (text) => text.slice());
  }

  function decodeText(file, length) {
    return decodeInModule(file, length, (text) => latin1.decode(text));
  }

  function decode(file, length) {
    const entries = decodeText(file, length).split('\n');
    entries.pop();
    return entries;
  }

  // Readers, writers and word sets freed once collected, where free() was
  // not called.
  const owned = new FinalizationRegistry((release) => release());

  // A Reader decodes its file a piece at a time into a block of the
  // module's memory, makes one string of each piece's text and hands out
  // its lines: a call into the module per piece, not per entry.
  const readerPiece = 1 << 14;

  class Reader {
    #decoder = 0;
    #block = 0;
    #file;
    #pos = 0;
    #text = '';
    #at = 0;
    #ended = false;
    #token = {};
    constructor(file, length) {
      if (!(file instanceof Uint8Array)) throw new TypeError('a file is a Uint8Array');
      checkLength(length);
      check(x.zvdb_decoder_new(out, length));
      const decoder = word(out);
      const block = x.malloc(readerPiece + (x.zvdb_text_bound(readerPiece, length) >>> 0)) >>> 0;
      if (block === 0) {
        x.zvdb_decoder_free(decoder);
        fail(3);
      }
      this.#file = file.slice();
      this.#decoder = decoder;
      this.#block = block;
      owned.register(this, () => {
        x.zvdb_decoder_free(decoder);
        x.free(block);
      }, this.#token);
    }
    // The next entry, or null after the last.
    next() {
      for (;;) {
        if (this.#decoder === 0) return null;
        const end = this.#text.indexOf('\n', this.#at);
        if (end >= 0) {
          const entry = this.#text.slice(this.#at, end);
          this.#at = end + 1;
          return entry;
        }
        if (this.#ended) return null;
        this.#read();
      }
    }
    // The text of the entries the next piece of the file completes (of the
    // last entry, at the end).
    #read() {
      const part = this.#file.subarray(this.#pos, this.#pos + readerPiece);
      const text = this.#block + readerPiece;
      if (part.length > 0) {
        bytesAt(this.#block, part.length).set(part);
        x.zvdb_decoder_update(this.#decoder, this.#block, part.length, text, out);
        this.#pos += part.length;
      } else {
        x.zvdb_decoder_finish(this.#decoder, text, out);
        this.#ended = true;
      }
      this.#text = latin1.decode(bytesAt(text, word(out)));
      this.#at = 0;
    }
    *[Symbol.iterator]() {
      for (let e; (e = this.next()) !== null;) yield e;
    }
    // Frees the reader now; it reads no more.
    free() {
      if (this.#decoder === 0) return;
      owned.unregister(this.#token);
      x.zvdb_decoder_free(this.#decoder);
      x.free(this.#block);
      this.#decoder = this.#block = 0;
      this.#file = null;
      this.#text = '';
    }
  }

  class Writer {
    #writer = 0;
    #token = {};
    constructor(length) {
      checkLength(length);
      check(x.zvdb_writer_new(out, length));
      const writer = (this.#writer = word(out));
      owned.register(this, () => x.zvdb_writer_free(writer), this.#token);
    }
    #live() {
      if (this.#writer === 0) throw new ZvdbError('FINISHED', 'the writer was freed');
      return this.#writer;
    }
    add(entry) {
      const w = this.#live();
      const b = bytesOf(entry);
      withCopy(b, 0, (p) => check(x.zvdb_writer_add(w, p, b.length)));
    }
    finish() {
      check(x.zvdb_writer_finish(this.#live()));
    }
    // The whole file: every byte written, once finish() wrote the last.
    bytes() {
      const w = this.#live();
      const p = x.zvdb_writer_bytes(w, out) >>> 0;
      return bytesAt(p, word(out)).slice();
    }
    free() {
      if (this.#writer === 0) return;
      owned.unregister(this.#token);
      x.zvdb_writer_free(this.#writer);
      this.#writer = 0;
    }
  }

  // A word set: the entries of a database, copied into the module once
  // and indexed there (zvdb_words). A search's texts come out in one block
  // (js/src/binding.cpp gathers them), split here: a call into the module
  // per question, not per entry.
  const matches = { exact: 0, case: 1, letters: 2 };

  class Words {
    #words = 0;
    #token = {};
    constructor(files) {
      if (files == null || typeof files[Symbol.iterator] !== 'function')
        throw new TypeError('a word set is made of a Map of word length -> file');
      check(x.zvdb_words_new(out));
      const words = word(out);
      try {
        for (const [length, file] of files) {
          if (!(file instanceof Uint8Array)) throw new TypeError('a file is a Uint8Array');
          checkLength(length);
          withCopy(file, 0, (p) => check(x.zvdb_words_add_file(words, p, file.length, length)));
        }
      } catch (e) {
        x.zvdb_words_free(words);
        throw e;
      }
      this.#words = words;
      owned.register(this, () => x.zvdb_words_free(words), this.#token);
    }
    #live() {
      if (this.#words === 0) throw new ZvdbError('FINISHED', 'the word set was freed');
      return this.#words;
    }
    // The entries of that length, duplicates too; of all lengths without
    // one (or 0); 0 for a length outside 0..40.
    count(length = 0) {
      const w = this.#live();
      return Number.isInteger(length) && length >= 0 && length <= 40 ? x.zvdb_words_count(w, length) >>> 0 : 0;
    }
    // The entry at index (from 0) of that length in file order; '' past
    // the end (no entry is empty), as String.prototype.charAt.
    get(length, index) {
      const w = this.#live();
      if (!Number.isInteger(length) || length < 1 || length > 40 || !Number.isInteger(index) || index < 0 ||
          index >= 2 ** 32)
        return '';
      if (!x.zvdb_words_get(w, length, index, out, out + 4)) return '';
      return latin1.decode(bytesAt(word(out), word(out + 4)));
    }
    // Whether the word, folded, is an entry under match ('case' unless
    // told): zvdb_words_contains.
    has(entry, match = 'case') {
      const w = this.#live();
      const how = Object.hasOwn(matches, match) ? matches[match] : undefined;
      if (how === undefined) throw new TypeError("a match is 'exact', 'case' or 'letters'");
      const b = bytesOf(entry);
      return withCopy(b, 0, (p) => x.zvdb_words_contains(w, p, b.length, how) !== 0);
    }
    // The distinct entries that fit the pattern: a letter or '?' a square.
    match(pattern) {
      const w = this.#live();
      if (typeof pattern !== 'string') throw new TypeError('a pattern is a string');
      const b = encoder.encode(pattern);
      if (b.includes(0)) return [];  // a NUL is no square: the pattern fits nothing
      return this.#found(b, (p) => x.zvjs_words_match(w, p, out, out + 4));
    }
    // The distinct entries of these letters and blanks (whole, the
    // default), or made from some of them (a rack: whole false).
    anagrams(letters, options = {}) {
      const w = this.#live();
      if (typeof letters !== 'string') throw new TypeError('letters are a string');
      const { blanks = 0, whole = true } = options;
      if (!Number.isInteger(blanks)) throw new TypeError('blanks are a whole number');
      // A NUL, which would end the C string, is left out as any other
      // character but a letter is: a space in its place keeps the size.
      const b = encoder.encode(letters).map((c) => (c === 0 ? 0x20 : c));
      const n = Math.max(Math.min(blanks, 2 ** 31 - 1), -1);
      return this.#found(b, (p) => x.zvjs_words_anagrams(w, p, n, whole ? 1 : 0, out, out + 4));
    }
    // The texts search(p) gathers for the string b (at p, NUL-terminated).
    #found(b, search) {
      const [block, size] = withCString(b, (p) => {
        check(search(p));
        return [word(out), word(out + 4)];
      });
      try {
        const texts = latin1.decode(bytesAt(block, size)).split('\n');
        texts.pop();
        return texts;
      } finally {
        x.free(block);
      }
    }
    free() {
      if (this.#words === 0) return;
      owned.unregister(this.#token);
      x.zvdb_words_free(this.#words);
      this.#words = 0;
    }
  }

  function pack(list) {
    let b = bytesOf(list);
    const ctrlZ = b.indexOf(0x1a);  // ends the list as the end of the file does
    if (ctrlZ >= 0) b = b.subarray(0, ctrlZ);
    const packer = x.zvjs_pack_new() >>> 0;
    if (packer === 0) fail(3);
    try {
      const padding = 48;  // ZVDB_ENTRY_PADDING
      const room = Math.min(b.length, piece);
      withBlock(room + padding, (p) => {
        // Pieces that end after a line end; a longer line takes a piece of
        // its own.
        for (let pos = 0; pos < b.length;) {
          let end = Math.min(pos + room, b.length);
          if (end < b.length) {
            const nl = b.lastIndexOf(10, end - 1);
            end = nl >= pos ? nl + 1 : b.indexOf(10, end) + 1 || b.length;
          }
          const part = b.subarray(pos, end);
          if (part.length > room) {
            withCopy(part, padding, (big) => check(x.zvjs_pack_add(packer, big, part.length)));
          } else {
            bytesAt(p, part.length).set(part);
            check(x.zvjs_pack_add(packer, p, part.length));
          }
          pos = end;
        }
      });
      const files = new Map();
      for (let n = 1; n <= 40; ++n) {
        const w = x.zvjs_pack_writer(packer, n) >>> 0;
        if (w !== 0) files.set(n, bytesAt(x.zvdb_writer_bytes(w, out) >>> 0, word(out)).slice());
      }
      return files;
    } finally {
      x.zvjs_pack_free(packer);
    }
  }

  // For the package's tests: the reader's paths in this module, and a
  // file read by one of them.
  const paths = [];
  for (let i = 0, bits = x.zvjs_decode_paths(); bits >> i; ++i)
    if ((bits >> i) & 1) paths.push({ index: i, name: cString(x.zvjs_decode_path_name(i) >>> 0) });
  function decodeWith(path, file, length) {
    checkLength(length);
    const room = x.zvdb_text_bound(file.length, length) >>> 0;
    return withCopy(file, room, (p) => {
      const n = x.zvjs_decode_with(path.index, p, file.length, length, p + file.length) >>> 0;
      return bytesAt(p + file.length, n).slice();
    });
  }

  return {
    version, ZvdbError, lengthFromName, letters, fold, spellOut, decodeText, decodeBytes, decode, Reader, Writer, Words,
    pack,
    // The size of a file's text, decoded in the module and not copied out
    // (the benchmark's measure of the decoding alone).
    internal: { paths, decodeWith, memory: x.memory, decodedSize: (file, length) => decodeInModule(file, length, (t) => t.length) },
  };
}
