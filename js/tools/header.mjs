// Writes what the package's JavaScript takes from zvdb.h, so that none of
// it is written twice: node tools/header.mjs ZVDB_H OUT.js. The release,
// the statuses in the order of their enum (names without ZVDB_), the
// limits, and the matches of zvdb_words_contains.
import { readFileSync, writeFileSync } from 'node:fs';

const [header, out] = process.argv.slice(2);
const h = readFileSync(header, 'utf8');
const define = (name) => {
  const m = h.match(new RegExp(`^#define ZVDB_${name} +([0-9]+)`, 'm'));
  if (!m) throw new Error(`${header}: no #define ZVDB_${name}`);
  return Number(m[1]);
};
const statusEnum = h.match(/typedef enum zvdb_status \{([^}]*)\}/);
if (!statusEnum) throw new Error(`${header}: no enum zvdb_status`);
const statuses = [];
for (const m of statusEnum[1].replace(/\/\*[^]*?\*\//g, '').matchAll(/ZVDB_([A-Z_]+)\s*(?:=\s*([0-9]+))?/g)) {
  if (m[2] !== undefined && Number(m[2]) !== statuses.length) throw new Error(`${header}: a status out of order`);
  statuses.push(m[1]);
}
const values = {
  version: `${define('VERSION_MAJOR')}.${define('VERSION_MINOR')}.${define('VERSION_PATCH')}`,
  statuses,
  maxLength: define('MAX_LENGTH'),
  maxLine: define('MAX_LINE'),
  entryPadding: define('ENTRY_PADDING'),
  matches: { exact: define('EXACT'), case: define('ANY_CASE'), letters: define('LETTERS') },
  spellOutFlag: define('SPELL_OUT'),
};
writeFileSync(out, `// Made by tools/header.mjs from zvdb.h: what the package takes from it.\n${
  Object.entries(values).map(([k, v]) => `export const ${k} = ${JSON.stringify(v)};\n`).join('')}`);
