// Reading files: decodeBytes, decodeText, decode, Reader and
// lengthFromName over a module that has the reader (zvdb-read.wasm, or the
// tests' zvdb-test.wasm), whose Memory memory() gives.
import { bytesArg, lengthArg } from './errors.js';
import { utf8Of } from './memory.js';

// How much of a file goes into the module at once.
const piece = 1 << 20;
// A Reader decodes its file a piece at a time into a block of the
// module's memory, makes one string of each piece's text and hands out
// its lines: a call into the module per piece, not per entry.
const readerPiece = 1 << 14;

export function readCalls(memory) {
  // Feeds the part of a file at q (n bytes) to decoder d, its text at
  // text with room bytes: the size of the text. The room holds the text
  // of all n bytes (zvdb_text_bound), so that the decoder reads them all.
  const feed = (m, d, q, n, text, room) => {
    m.x.zvdb_decoder_feed(d, q, n, m.out, text, room, m.out + 4);
    return m.word(m.out + 4);
  };

  // The text of a whole file, each entry with its "\n": the file fed to a
  // decoder a piece at a time, its text put straight into one block of the
  // module's memory, grown as it comes; use(text) is given a view of it,
  // valid until use returns. The text is copied out of the module once.
  function decodeInModule(where, file, length, use) {
    file = bytesArg(where, file);
    lengthArg(where, length);
    const m = memory();
    const { x } = m;
    m.check(x.zvdb_decoder_new(m.out, length), where);
    const d = m.word(m.out);
    const inSize = Math.max(Math.min(file.length, piece), 1);
    const pieceRoom = x.zvdb_text_bound(inSize, length) >>> 0;
    // A first guess: three bytes of text a byte of file, as for most files.
    let room = Math.min(file.length * 3, 2 ** 31) + pieceRoom;
    const q = x.malloc(inSize) >>> 0;
    let text = q === 0 ? 0 : x.malloc(room) >>> 0;
    try {
      if (text === 0) m.noMemory(where);
      let used = 0;
      for (let pos = 0; ; pos += inSize) {
        if (room - used < pieceRoom) {
          const grown = x.realloc(text, (room = Math.min(room * 2, 2 ** 32 - 2 ** 16))) >>> 0;
          if (grown === 0 || room - used < pieceRoom) m.noMemory(where);
          text = grown;
        }
        if (pos >= file.length) {
          x.zvdb_decoder_finish(d, text + used, m.out);
          used += m.word(m.out);
          break;
        }
        const part = file.subarray(pos, pos + inSize);
        m.bytes(q, part.length).set(part);
        used += feed(m, d, q, part.length, text + used, room - used);
      }
      return use(m.bytes(text, used));
    } finally {
      x.free(text);
      x.free(q);
      x.zvdb_decoder_free(d);
    }
  }

  const latin1 = new TextDecoder('latin1');
  const decodeBytes = (file, length) => decodeInModule('decodeBytes', file, length, (text) => text.slice());
  const decodeText = (file, length) => decodeInModule('decodeText', file, length, (text) => latin1.decode(text));
  function decode(file, length) {
    const entries = decodeInModule('decode', file, length, (text) => latin1.decode(text)).split('\n');
    entries.pop();
    return entries;
  }

  function lengthFromName(name) {
    const m = memory();
    return m.withCString(utf8Of(String(name)), 'lengthFromName', (p) => m.x.zvdb_length_from_name(p));
  }

  // Readers freed once collected, where free() was not called.
  const owned = new FinalizationRegistry((release) => release());

  class Reader {
    #m;
    #decoder = 0;
    #block = 0;
    #room = 0;
    #file;
    #pos = 0;
    #text = '';
    #at = 0;
    #ended = false;
    #token = {};
    constructor(file, length) {
      file = bytesArg('new Reader', file);
      lengthArg('new Reader', length);
      const m = (this.#m = memory());
      m.check(m.x.zvdb_decoder_new(m.out, length), 'new Reader');
      const decoder = m.word(m.out);
      const room = m.x.zvdb_text_bound(readerPiece, length) >>> 0;
      const block = m.x.malloc(readerPiece + room) >>> 0;
      if (block === 0) {
        m.x.zvdb_decoder_free(decoder);
        m.noMemory('new Reader');
      }
      this.#file = file.slice();
      this.#decoder = decoder;
      this.#block = block;
      this.#room = room;
      owned.register(this, () => {
        m.x.zvdb_decoder_free(decoder);
        m.x.free(block);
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
      const m = this.#m;
      const part = this.#file.subarray(this.#pos, this.#pos + readerPiece);
      const text = this.#block + readerPiece;
      let size;
      if (part.length > 0) {
        m.bytes(this.#block, part.length).set(part);
        size = feed(m, this.#decoder, this.#block, part.length, text, this.#room);
        this.#pos += part.length;
      } else {
        m.x.zvdb_decoder_finish(this.#decoder, text, m.out);
        size = m.word(m.out);
        this.#ended = true;
      }
      this.#text = m.ascii(text, size);
      this.#at = 0;
    }
    *[Symbol.iterator]() {
      for (let e; (e = this.next()) !== null;) yield e;
    }
    // Frees the reader now; it reads no more.
    free() {
      if (this.#decoder === 0) return;
      owned.unregister(this.#token);
      this.#m.x.zvdb_decoder_free(this.#decoder);
      this.#m.x.free(this.#block);
      this.#decoder = this.#block = 0;
      this.#file = null;
      this.#text = '';
    }
    [Symbol.dispose ?? Symbol.for('Symbol.dispose')]() {
      this.free();
    }
  }

  // The size of a file's text, decoded in the module and not copied out
  // (the benchmark's measure of the decoding alone).
  const decodedSize = (file, length) => decodeInModule('decodedSize', file, length, (t) => t.length);

  return { decodeBytes, decodeText, decode, lengthFromName, Reader, decodedSize };
}
