// The package's errors: a status of libzvdb thrown as a ZvdbError whose
// status is zvdb.h's name without ZVDB_ (dist/zvdb-h.js has them in the
// order of its enum), and the checks of the calls' arguments, each thrown
// with a message that names the call and the argument.
import { maxLength, statuses } from '../dist/zvdb-h.js';

export class ZvdbError extends Error {
  constructor(status, message) {
    super(message);
    this.name = 'ZvdbError';
    this.status = status;
  }
}

export const statusName = (status) => statuses[status] ?? String(status);

// A pattern of anything but letters and '?', or of no square or more than
// maxLength: the package's own status, as zvfind refuses such a pattern.
export const BAD_PATTERN = 'BAD_PATTERN';

const shown = (value) => (typeof value === 'string' ? JSON.stringify(value) : typeof value === 'bigint' ? `${value}n` : String(value));

// A whole number of type number, or a TypeError.
function integer(where, name, value) {
  if (typeof value !== 'number') throw new TypeError(`${where}: ${name} ${shown(value)} is not a number`);
  if (!Number.isInteger(value)) throw new TypeError(`${where}: ${name} ${shown(value)} is not a whole number`);
  return value;
}

// A word length, 1 to maxLength.
export function lengthArg(where, value, name = 'length') {
  if (integer(where, name, value) < 1 || value > maxLength)
    throw new RangeError(`${where}: ${name} ${value} is not a length 1 to ${maxLength}`);
  return value;
}

// An index from 0.
export function indexArg(where, value, name = 'index') {
  if (integer(where, name, value) < 0 || value > Number.MAX_SAFE_INTEGER)
    throw new RangeError(`${where}: ${name} ${value} is not an index 0 or more`);
  return value;
}

// A count of 0 or more.
export function countArg(where, value, name) {
  if (integer(where, name, value) < 0) throw new RangeError(`${where}: ${name} ${value} is below 0`);
  return value;
}

export function booleanArg(where, value, name) {
  if (typeof value !== 'boolean') throw new TypeError(`${where}: ${name} ${shown(value)} is not true or false`);
  return value;
}

export function stringArg(where, value, name) {
  if (typeof value !== 'string') throw new TypeError(`${where}: ${name} is ${typeOf(value)}, not a string`);
  return value;
}

// A file's bytes: a Uint8Array, or an ArrayBuffer (what fetch's
// arrayBuffer() gives) seen as one.
export function bytesArg(where, value, name = 'file') {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  throw new TypeError(`${where}: ${name} is ${typeOf(value)}, not a Uint8Array or an ArrayBuffer`);
}

// An entry: a string (its UTF-8) or a Uint8Array (the bytes it holds).
export function entryArg(where, value, name = 'entry') {
  if (typeof value === 'string' || value instanceof Uint8Array) return value;
  throw new TypeError(`${where}: ${name} is ${typeOf(value)}, not a string or a Uint8Array`);
}

// An options object, or undefined for none.
export function optionsArg(where, value) {
  if (value === undefined) return {};
  if (value === null || typeof value !== 'object') throw new TypeError(`${where}: options are ${typeOf(value)}, not an object`);
  return value;
}

// What a value is, for a message: "null", "a number", "an Array".
export function typeOf(value) {
  if (value === null || value === undefined) return String(value);
  const name = typeof value === 'object' ? value.constructor?.name ?? 'object' : typeof value;
  return `${/^[aeiou]/i.test(name) ? 'an' : 'a'} ${name}`;
}
