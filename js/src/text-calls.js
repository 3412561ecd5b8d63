// An entry's letters, its fold and its spelling out (zvdb_letters,
// zvdb_fold, zvdb_spell_out) over the main module (zvdb.wasm), whose
// Memory memory() gives.
import { entryArg } from './errors.js';

const utf8 = new TextDecoder();

export function textCalls(memory) {
  function letters(entry) {
    entryArg('letters', entry);
    const m = memory();
    return m.withEntry(entry, 'letters', false, (p, n) => m.x.zvdb_letters(p, n));
  }

  // The fold of a player's input: the spaces before and after it dropped
  // as Words.has drops them, the rest as zvdb_fold folds it.
  function fold(entry) {
    entryArg('fold', entry);
    const m = memory();
    return m.withEntry(entry, 'fold', true, (p, n) => {
      if (p === m.entry + m.at) {
        m.check(m.x.zvdb_fold(p, n, m.folded, n + 40, m.out), 'fold');
        return m.ascii(m.folded, m.word(m.out));
      }
      // An entry too long for the region: zvdb_fold refuses it, but its
      // status is the C call's.
      return m.withBlock(n + 40, 'fold', (q) => {
        m.check(m.x.zvdb_fold(p, n, q, n + 40, m.out), 'fold');
        return m.ascii(q, m.word(m.out));
      });
    });
  }

  // A string spelt out is its UTF-8 spelt out, given back as a string;
  // bytes (ISO 8859-1 or UTF-8, as the C library tells them) as bytes.
  function spellOut(entry) {
    entryArg('spellOut', entry);
    const m = memory();
    const spelt = m.withEntry(entry, 'spellOut', false, (p, n) =>
      m.withBlock(2 * n, 'spellOut', (q) => {
        m.check(m.x.zvdb_spell_out(p, n, q, 2 * n, m.out), 'spellOut');
        return m.bytes(q, m.word(m.out)).slice();
      }));
    return typeof entry === 'string' ? utf8.decode(spelt) : spelt;
  }

  return { letters, fold, spellOut };
}
