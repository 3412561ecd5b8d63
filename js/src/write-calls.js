// Writing files: Writer and pack over the main module (zvdb.wasm), whose
// Memory memory() gives.
import { maxLength, spellOutFlag } from '../dist/zvdb-h.js';
import { booleanArg, bytesArg, entryArg, lengthArg, optionsArg, ZvdbError } from './errors.js';
import { utf8Of } from './memory.js';

// How much of a list goes into the module at once.
const piece = 1 << 20;

export function writeCalls(memory) {
  const owned = new FinalizationRegistry((release) => release());

  class Writer {
    #m;
    #writer = 0;
    #token = {};
    constructor(length) {
      lengthArg('new Writer', length);
      const m = (this.#m = memory());
      m.check(m.x.zvdb_writer_new(m.out, length), 'new Writer');
      const writer = (this.#writer = m.word(m.out));
      owned.register(this, () => m.x.zvdb_writer_free(writer), this.#token);
    }
    #live(where) {
      if (this.#writer === 0) throw new ZvdbError('FINISHED', `${where}: the writer was freed`);
      return this.#writer;
    }
    add(entry) {
      const w = this.#live('Writer.add');
      entryArg('Writer.add', entry);
      const m = this.#m;
      m.withEntry(entry, 'Writer.add', false, (p, n) => m.check(m.x.zvdb_writer_add(w, p, n), 'Writer.add'));
    }
    finish() {
      this.#m.check(this.#m.x.zvdb_writer_finish(this.#live('Writer.finish')), 'Writer.finish');
    }
    // The whole file: every byte written, once finish() wrote the last.
    bytes() {
      const w = this.#live('Writer.bytes');
      const m = this.#m;
      const p = m.x.zvdb_writer_bytes(w, m.out) >>> 0;
      return m.bytes(p, m.word(m.out)).slice();
    }
    free() {
      if (this.#writer === 0) return;
      owned.unregister(this.#token);
      this.#m.x.zvdb_writer_free(this.#writer);
      this.#writer = 0;
    }
    [Symbol.dispose ?? Symbol.for('Symbol.dispose')]() {
      this.free();
    }
  }

  // zvpack's files for a list, read by the library's list reader
  // (zvdb_list_*) a piece at a time into a writer of each length.
  function pack(list, options) {
    const where = 'pack';
    const b = typeof list === 'string' ? utf8Of(list) : bytesArg(where, list, 'list');
    const { spellOut = false } = optionsArg(where, options);
    booleanArg(where, spellOut, 'spellOut');
    const m = memory();
    const { x } = m;
    return m.withBlock(4 * maxLength, where, (writers) => {
      const writer = (n) => m.word(writers + 4 * (n - 1));
      m.bytes(writers, 4 * maxLength).fill(0);
      let reader = 0;
      try {
        for (let n = 1; n <= maxLength; ++n) {
          m.check(x.zvdb_writer_new(m.out, n), where);
          m.setWord(writers + 4 * (n - 1), m.word(m.out));
        }
        m.check(x.zvdb_list_new(m.out, writers, spellOut ? spellOutFlag : 0, 0), where);
        reader = m.word(m.out);
        const room = Math.max(Math.min(b.length, piece), 1);
        m.withBlock(room, where, (p) => {
          for (let pos = 0; pos < b.length; pos += room) {
            const part = b.subarray(pos, pos + room);
            m.bytes(p, part.length).set(part);
            m.check(x.zvdb_list_feed(reader, p, part.length), where);
          }
        });
        m.check(x.zvdb_list_finish(reader), where);
        const files = new Map();
        for (let n = 1; n <= maxLength; ++n) {
          if (x.zvdb_list_entries(reader, n) === 0) continue;
          m.check(x.zvdb_writer_finish(writer(n)), where);
          files.set(n, m.bytes(x.zvdb_writer_bytes(writer(n), m.out) >>> 0, m.word(m.out)).slice());
        }
        return files;
      } finally {
        x.zvdb_list_free(reader);
        for (let n = 1; n <= maxLength; ++n) x.zvdb_writer_free(writer(n));
      }
    });
  }

  return { Writer, pack };
}
