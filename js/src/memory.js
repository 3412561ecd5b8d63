// One instance of a libzvdb module (js/wasm.cmake) and its memory: the one
// place that reads and writes the module's memory. A call copies its
// input in, into a region kept for entries where it fits (an entry is at
// most maxLine bytes) or else into memory it takes with malloc and frees
// before it returns; its statuses are thrown as ZvdbError.
import { maxLine, statuses } from '../dist/zvdb-h.js';
import { statusName, ZvdbError } from './errors.js';

const latin1 = new TextDecoder('latin1');  // a read entry is ASCII
const encoder = new TextEncoder();

// The instances whose constructors have run.
const started = new WeakSet();

// The room of the entry region: an entry, and its fold after it (at most
// the entry's size and 40 more bytes, zvdb_fold's bound).
const entryRoom = 2 * (maxLine + 1);

export class Memory {
  constructor(instance) {
    const x = (this.x = instance.exports);
    if (!started.has(instance)) {
      started.add(instance);
      x.__wasm_call_ctors();
    }
    this.#views();
    // Four words for the results of calls through pointers.
    this.out = this.alloc(16);
    this.entry = this.alloc(2 * entryRoom);
    this.folded = this.entry + entryRoom;
    this.#views();
    // Where put() left the entry: at entry + at, size bytes.
    this.at = 0;
    this.size = 0;
  }

  // Views of the memory, made again after it grows (which detaches the
  // old buffer: its views then have no bytes).
  #views() {
    const buffer = this.x.memory.buffer;
    this.heap = new Uint8Array(buffer);
    this.words = new Uint32Array(buffer);  // WebAssembly is little-endian, as every JS host is
    if (this.entry !== undefined) this.entryView = this.heap.subarray(this.entry, this.entry + entryRoom);
  }
  fresh() {
    if (this.heap.byteLength === 0) this.#views();
  }

  // The module's pointers and sizes come back as signed 32-bit numbers:
  // >>> 0 makes those above 2 GiB what they are.
  bytes(p, n) {
    this.fresh();
    return this.heap.subarray(p, p + n);
  }
  word(p) {  // p a multiple of 4
    this.fresh();
    return this.words[p >>> 2];
  }
  setWord(p, value) {
    this.fresh();
    this.words[p >>> 2] = value;
  }
  // The archive check's line of what was wrong (zvdb_zip_read's detail),
  // after the status: "not a database archive, or damaged: a CRC-32 ...".
  failArchive(status, where, detail) {
    const text = `${this.cString(this.x.zvdb_status_text(status) >>> 0)}${detail ? `: ${detail}` : ''}`;
    throw new ZvdbError(statusName(status), `${where}: ${text}`);
  }
  cString(p) {
    const b = this.bytes(p, 4096);
    return latin1.decode(b.subarray(0, b.indexOf(0)));
  }
  ascii(p, n) {
    return latin1.decode(this.bytes(p, n));
  }
  get byteLength() {
    return this.x.memory.buffer.byteLength;
  }

  fail(status, where) {
    throw new ZvdbError(statusName(status), `${where}: ${this.cString(this.x.zvdb_status_text(status) >>> 0)}`);
  }
  check(status, where) {
    if (status !== 0) this.fail(status, where);
  }
  noMemory(where) {
    this.fail(statuses.indexOf('NO_MEMORY'), where);
  }

  alloc(n, where = 'zvdb') {
    const p = n < 2 ** 32 ? this.x.malloc(Math.max(n, 1)) >>> 0 : 0;
    if (p === 0) this.noMemory(where);
    return p;
  }
  // Grows the memory at once to have n bytes free for malloc, where it
  // has not: one growth for what many allocations will take.
  reserve(n) {
    if (n <= 0 || n >= 2 ** 32) return;
    const p = this.x.malloc(n) >>> 0;
    if (p !== 0) this.x.free(p);
  }
  // Runs use(p) over n bytes of the module's memory, freed after.
  withBlock(n, where, use) {
    const p = this.alloc(n, where);
    try {
      return use(p);
    } finally {
      this.x.free(p);
    }
  }
  // Runs use(p) over a block holding the bytes b, with room bytes after
  // them, freed after.
  withCopy(b, room, where, use) {
    return this.withBlock(b.length + room, where, (p) => {
      this.bytes(p, b.length).set(b);
      return use(p);
    });
  }

  // Puts an entry (a string's UTF-8, or bytes) into the entry region:
  // true, with this.size its size (at this.entry), where it fits; false
  // where it does not (it is then longer than any entry can be).
  put(entry) {
    this.fresh();
    if (typeof entry === 'string') {
      // A short ASCII string (most words) written a character at a time,
      // which is quicker than encodeInto for a few bytes.
      const v = this.entryView;
      const n = entry.length;
      if (n <= 64) {
        let i = 0;
        for (let c; i < n && (c = entry.charCodeAt(i)) < 0x80; ++i) v[i] = c;
        if (i === n) {
          this.size = n;
          return true;
        }
      }
      const { read, written } = encoder.encodeInto(entry, v);
      this.size = written;
      return read === entry.length;
    }
    if (entry.length > entryRoom) return false;
    this.entryView.set(entry);
    this.size = entry.length;
    return true;
  }
  // The entry put, without the spaces before and after it: this.at and
  // this.size then give what is left.
  trimSpaces() {
    const v = this.entryView;
    let start = 0;
    let end = this.size;
    while (start < end && v[start] === 0x20) ++start;
    while (end > start && v[end - 1] === 0x20) --end;
    this.at = start;
    this.size = end - start;
  }
  // Runs use(p, size) over an entry in the module's memory: the region
  // where it fits, else a copy; trimmed of spaces at both ends if asked.
  withEntry(entry, where, trim, use) {
    if (this.put(entry)) {
      if (trim) this.trimSpaces();
      else this.at = 0;
      return use(this.entry + this.at, this.size);
    }
    const b = typeof entry === 'string' ? encoder.encode(entry) : entry;
    let start = 0;
    let end = b.length;
    if (trim) {
      while (start < end && b[start] === 0x20) ++start;
      while (end > start && b[end - 1] === 0x20) --end;
    }
    const part = b.subarray(start, end);
    return this.withCopy(part, 0, where, (p) => use(p, part.length));
  }
  // A string's UTF-8 as a C string (a NUL after it), for use(p).
  withCString(b, where, use) {
    return this.withCopy(b, 1, where, (p) => {
      this.bytes(p + b.length, 1)[0] = 0;
      return use(p);
    });
  }
}

export const utf8Of = (s) => encoder.encode(s);
