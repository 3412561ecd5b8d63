// zvdb: the word database of zvpack and zvunpack (zvdb(5)), read and
// written as they do by libzvdb compiled to WebAssembly.

// Symbol.dispose, for a project whose lib lacks TypeScript's
// esnext.disposable (which declares it the same).
declare global {
  interface SymbolConstructor {
    /** The method `using` calls at the end of its block. */
    readonly dispose: unique symbol;
  }
}

/** The library's version, "1.4.0". */
export const version: string;

/**
 * Resolves once the package's modules are loaded from their .wasm files (or, where those cannot be had,
 * from the copies embedded in the package). Never needed: a call made before compiles what it needs at once.
 */
export const ready: Promise<void>;

/**
 * A status of libzvdb (zvdb.h's name without ZVDB_), or the package's own BAD_PATTERN (a pattern that is
 * not 1 to 40 squares, each a letter or '?').
 */
export type ZvdbStatus =
  | 'BAD_LENGTH' | 'NO_ROOM' | 'NO_MEMORY' | 'NO_LETTERS' | 'TOO_LONG' | 'READ_ERROR' | 'FINISHED' | 'BAD_FILE'
  | 'WIDE_TEXT' | 'BAD_PATTERN';

/** A status, thrown. A wrong argument is a TypeError, or a RangeError where its type is right. */
export class ZvdbError extends Error {
  status: ZvdbStatus;
}

/** A file's bytes: a Uint8Array, or an ArrayBuffer (what fetch's arrayBuffer() gives). */
export type FileBytes = Uint8Array | ArrayBuffer;

/** The word length a database file's name gives, as zvunpack takes it: the number after the last full stop, 1..40, or 0. */
export function lengthFromName(name: string): number;
/** The number of letters an entry folds to, as zvpack counts them: 0 for none. A string is taken as its UTF-8 bytes. */
export function letters(entry: string | Uint8Array): number;
/**
 * The text the entry reads back as once packed (zvdb_fold): "Crème" as "Creme", the form in which to ask for a
 * player's input; spaces at either end are dropped, as `Words.has` drops them. Throws NO_LETTERS, TOO_LONG.
 */
export function fold(entry: string | Uint8Array): string;
/**
 * The entry with the letters that have no base letter spelt out (zvdb_spell_out): ß as ss, Æ æ as AE ae,
 * Þ þ as TH th; every other character as it is. A string is spelt as its UTF-8 and given back as a string;
 * bytes (an ISO 8859-1 or a UTF-8 line alike, as the C library tells them apart) are given back as bytes.
 */
export function spellOut(entry: string): string;
export function spellOut(entry: Uint8Array): Uint8Array;
/** Every entry of a file of word length `length` (1 to 40), each followed by "\n": zvunpack's output. */
export function decodeText(file: FileBytes, length: number): string;
/** The same text as bytes (ASCII), for speed and for writing out. */
export function decodeBytes(file: FileBytes, length: number): Uint8Array;
/** Every entry of the file. */
export function decode(file: FileBytes, length: number): string[];

/** The entries of a file, one at a time. */
export class Reader implements Iterable<string> {
  /** The file is copied: it may change after. */
  constructor(file: FileBytes, length: number);
  /** The next entry, or null after the last. */
  next(): string | null;
  [Symbol.iterator](): Iterator<string>;
  /** Frees the reader's memory now (else it is freed once the reader is collected); it reads no more. */
  free(): void;
  /** free(), for `using`. */
  [Symbol.dispose](): void;
}

/** A file of word length `length`, written as zvpack writes it. */
export class Writer {
  /** A length 1 to 40. */
  constructor(length: number);
  /** Codes an entry as zvdb_writer_add; throws TOO_LONG, NO_LETTERS, BAD_LENGTH (another number of letters), FINISHED. */
  add(entry: string | Uint8Array): void;
  /** Writes the closing byte, where one is due; the writer then takes no more entries. */
  finish(): void;
  /** The file's bytes (a copy), after finish. */
  bytes(): Uint8Array;
  /** Frees the writer's memory now (else it is freed once the writer is collected). */
  free(): void;
  /** free(), for `using`. */
  [Symbol.dispose](): void;
}

/**
 * A word set (zvdb_words): the entries of a database held in the module's memory, indexed once, for the
 * questions a game asks. Its texts are entries as zvunpack prints them.
 */
export class Words {
  /**
   * The set of these files: word length -> the bytes of words.N, as `pack` gives them, in a Map or a plain
   * object ({ 5: bytes }); or the bytes of a database archive (`packZip`, `zvpack --zip`), verified first
   * (BAD_FILE). Each is copied.
   */
  constructor(files: Map<number, FileBytes> | { [length: number]: FileBytes } | FileBytes);
  /** The entries of that length (1 to 40), every one as stored (duplicates too); of all lengths without one. */
  count(length?: number): number;
  /** The lengths that have an entry, in increasing order. */
  lengths(): number[];
  /** The entry at index (from 0) of that length, in file order (zvunpack's line index + 1); '' past the end. */
  get(length: number, index: number): string;
  /**
   * Whether the word, folded as `fold` folds it, is an entry: 'exact' (case and modifiers as the entry's),
   * 'case' (the default: the same, case aside) or 'letters' (the letters alone: case, spaces, apostrophes
   * and hyphens aside). Spaces at either end are dropped, as `fold` drops them. False for a word `fold` refuses.
   */
  has(word: string | Uint8Array, match?: 'exact' | 'case' | 'letters'): boolean;
  /**
   * The entries that fit the pattern, one character a square: a letter (case aside, folded as an entry's:
   * 'é' is 'e') or '?' for any letter; an entry's spaces, apostrophes and hyphens take no square. Each
   * distinct text once, in file order. Throws BAD_PATTERN for anything else, or for no square or more than 40.
   */
  match(pattern: string): string[];
  /**
   * The entries of exactly these letters (case and accents aside, a '?' a blank, anything else left out)
   * and `blanks` more that any letter fills (whole, the default); with `whole: false`, the entries made from
   * some of them (a rack), the longest first. Blanks beyond any entry's need are enough blanks. Each
   * distinct text once, length by length, in file order within one.
   */
  anagrams(letters: string, options?: { blanks?: number; whole?: boolean }): string[];
  /** Frees the set's memory now (else it is freed once the set is collected); it answers no more (FINISHED). */
  free(): void;
  /** free(), for `using`. */
  [Symbol.dispose](): void;
}

/** How a list is packed: `spellOut`, each line spelt out first as zvpack --spell-out does. */
export interface PackOptions {
  spellOut?: boolean;
}
/**
 * zvpack's files for a word list: word length -> the bytes of words.N, for each length with an entry.
 * Throws WIDE_TEXT for a list in UTF-16 or UTF-32.
 */
export function pack(list: string | FileBytes, options?: PackOptions): Map<number, Uint8Array>;
/** The database of a word list as one archive (zvdb(5)): a zip of words.N, each stored, the same bytes every time. */
export function packZip(list: string | FileBytes, options?: PackOptions): Uint8Array;
/** The files of a database archive, verified: word length -> a copy of words.N's bytes. Throws BAD_FILE. */
export function readZip(archive: FileBytes): Map<number, Uint8Array>;
