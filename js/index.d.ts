// zvdb: the word database of zvpack and zvunpack (zvdb(5)), read and
// written as they do by libzvdb compiled to WebAssembly.

/** The library's version, "1.4.0". */
export const version: string;

/** A status of libzvdb, thrown: `status` is zvdb.h's name without ZVDB_. */
export class ZvdbError extends Error {
  /** "BAD_LENGTH", "NO_ROOM", "NO_MEMORY", "NO_LETTERS", "TOO_LONG", "READ_ERROR" or "FINISHED". */
  status: string;
}

/** The word length a database file's name gives, as zvunpack takes it: the number after the last full stop, 1..40, or 0. */
export function lengthFromName(name: string): number;
/** The number of letters an entry folds to, as zvpack counts them: 0 for none. A string is taken as its UTF-8 bytes. */
export function letters(entry: string | Uint8Array): number;
/** The text the entry reads back as once packed (zvdb_fold): "Crème" as "Creme"; throws NO_LETTERS, TOO_LONG. */
export function fold(entry: string | Uint8Array): string;
/**
 * The entry with the letters that have no base letter spelt out (zvdb_spell_out): ß as ss, Æ æ as AE ae,
 * Þ þ as TH th; every other character as it is. A string is spelt as its UTF-8 and given back as a string;
 * bytes (an ISO 8859-1 or a UTF-8 line alike, as the C library tells them apart) are given back as bytes.
 */
export function spellOut(entry: string): string;
export function spellOut(entry: Uint8Array): Uint8Array;
/** Every entry of a file of word length `length`, each followed by "\n": zvunpack's output. Throws BAD_LENGTH. */
export function decodeText(file: Uint8Array, length: number): string;
/** The same text as bytes (ASCII), for speed and for writing out. */
export function decodeBytes(file: Uint8Array, length: number): Uint8Array;
/** Every entry of the file. */
export function decode(file: Uint8Array, length: number): string[];

/** The entries of a file, one at a time. */
export class Reader implements Iterable<string> {
  /** Throws BAD_LENGTH. The file is copied: it may change after. */
  constructor(file: Uint8Array, length: number);
  /** The next entry, or null after the last. */
  next(): string | null;
  [Symbol.iterator](): Iterator<string>;
  /** Frees the reader's memory now (else it is freed once the reader is collected); it reads no more. */
  free(): void;
}

/** A file of word length `length`, written as zvpack writes it. */
export class Writer {
  /** Throws BAD_LENGTH. */
  constructor(length: number);
  /** Codes an entry as zvdb_writer_add; throws TOO_LONG, NO_LETTERS, BAD_LENGTH (another number of letters), FINISHED. */
  add(entry: string | Uint8Array): void;
  /** Writes the closing byte, where one is due; the writer then takes no more entries. */
  finish(): void;
  /** The file's bytes (a copy), after finish. */
  bytes(): Uint8Array;
  /** Frees the writer's memory now (else it is freed once the writer is collected). */
  free(): void;
}

/**
 * A word set (zvdb_words): the entries of a database held in the module's memory, indexed once, for the
 * questions a game asks. Its texts are entries as zvunpack prints them.
 */
export class Words {
  /** The set of these files (word length -> the bytes of words.N, as `pack` gives them); each is copied. Throws BAD_LENGTH. */
  constructor(files: Map<number, Uint8Array>);
  /** The entries of that length, every one as stored (duplicates too); of all lengths without one. */
  count(length?: number): number;
  /** The entry at index (from 0) of that length, in file order (zvunpack's line index + 1); '' past the end. */
  get(length: number, index: number): string;
  /**
   * Whether the word, folded as `fold` folds it, is an entry: 'exact' (case and modifiers as the entry's),
   * 'case' (the default: the same, case aside) or 'letters' (the letters alone: case, spaces, apostrophes
   * and hyphens aside). False for a word `fold` refuses.
   */
  has(word: string | Uint8Array, match?: 'exact' | 'case' | 'letters'): boolean;
  /**
   * The entries that fit the pattern, one character a square: a letter (case aside) or '?' for any letter;
   * an entry's spaces, apostrophes and hyphens take no square. Each distinct text once, in file order.
   */
  match(pattern: string): string[];
  /**
   * The entries of exactly these letters (case and accents aside, anything else left out) and `blanks`
   * more that any letter fills (whole, the default); with `whole: false`, the entries made from some of
   * them (a rack), the longest first. Each distinct text once, length by length, in file order within one.
   */
  anagrams(letters: string, options?: { blanks?: number; whole?: boolean }): string[];
  /** Frees the set's memory now (else it is freed once the set is collected); it answers no more (FINISHED). */
  free(): void;
}

/** zvpack's files for a word list: word length -> the bytes of words.N, for each length with an entry. */
export function pack(list: string | Uint8Array): Map<number, Uint8Array>;
