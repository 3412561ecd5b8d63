// The database as one archive (zvdb(5)): packZip and readZip over the
// main module (zvdb.wasm), whose Memory memory() gives, with pack of the
// same module (src/write-calls.js).
import { maxLength } from '../dist/zvdb-h.js';
import { bytesArg } from './errors.js';

export function zipCalls(memory, pack) {
  // The database of a list as one archive (zvdb(5)): each file pack gives,
  // in increasing length, after its local header (zvdb_zip_writer_*).
  function packZip(list, options) {
    const files = pack(list, options);
    const m = memory();
    const { x } = m;
    const where = 'packZip';
    m.check(x.zvdb_zip_writer_new(m.out), where);
    const zip = m.word(m.out);
    try {
      const parts = [];
      const given = () => m.bytes(m.word(m.out), m.word(m.out + 4)).slice();
      for (const n of [...files.keys()].sort((a, b) => a - b)) {
        const file = files.get(n);
        const crc = m.withCopy(file, 0, where, (p) => x.zvdb_crc32(0, p, file.length) >>> 0);
        m.check(x.zvdb_zip_writer_entry(zip, n, BigInt(file.length), crc, m.out, m.out + 4), where);
        parts.push(given(), file);
      }
      m.check(x.zvdb_zip_writer_finish(zip, m.out, m.out + 4), where);
      parts.push(given());
      const archive = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
      let at = 0;
      for (const part of parts) {
        archive.set(part, at);
        at += part.length;
      }
      return archive;
    } finally {
      x.zvdb_zip_writer_free(zip);
    }
  }

  // The files of a database archive, verified (zvdb_zip_read): a Map of
  // length to a copy of words.N's bytes, in increasing length; BAD_FILE,
  // with what was wrong, for anything else.
  function readZip(archive) {
    const where = 'readZip';
    archive = bytesArg(where, archive, 'archive');
    const m = memory();
    return m.withCopy(archive, 0, where, (p) =>
      m.withBlock(8 * maxLength + 4, where, (block) => {
        const sizes = block + 4 * maxLength;
        const detail = sizes + 4 * maxLength;
        const status = m.x.zvdb_zip_read(p, archive.length, block, sizes, detail);
        if (status !== 0) m.failArchive(status, where, m.cString(m.word(detail)));
        const files = new Map();
        for (let n = 1; n <= maxLength; ++n) {
          const at = m.word(block + 4 * (n - 1));
          if (at !== 0) files.set(n, m.bytes(at, m.word(sizes + 4 * (n - 1))).slice());
        }
        return files;
      }));
  }

  return { packZip, readZip };
}
