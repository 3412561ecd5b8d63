// Writing files: Writer and pack over the main module (zvdb.wasm), whose
// Memory memory() gives.
import { maxLength, entryPadding } from '../dist/zvdb-h.js';
import { bytesArg, entryArg, lengthArg, ZvdbError } from './errors.js';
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

  function pack(list) {
    let b = typeof list === 'string' ? utf8Of(list) : bytesArg('pack', list, 'list');
    const m = memory();
    const { x } = m;
    const ctrlZ = b.indexOf(0x1a);  // ends the list as the end of the file does
    if (ctrlZ >= 0) b = b.subarray(0, ctrlZ);
    const packer = x.zvjs_pack_new() >>> 0;
    if (packer === 0) m.noMemory('pack');
    try {
      const room = Math.min(b.length, piece);
      m.withBlock(room + entryPadding, 'pack', (p) => {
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
            m.withCopy(part, entryPadding, 'pack', (big) => m.check(x.zvjs_pack_add(packer, big, part.length), 'pack'));
          } else {
            m.bytes(p, part.length).set(part);
            m.check(x.zvjs_pack_add(packer, p, part.length), 'pack');
          }
          pos = end;
        }
      });
      const files = new Map();
      for (let n = 1; n <= maxLength; ++n) {
        const w = x.zvjs_pack_writer(packer, n) >>> 0;
        if (w !== 0) files.set(n, m.bytes(x.zvdb_writer_bytes(w, m.out) >>> 0, m.word(m.out)).slice());
      }
      return files;
    } finally {
      x.zvjs_pack_free(packer);
    }
  }

  return { Writer, pack };
}
