// What the benchmark's two halves share: the median and the table.
export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// rows: [name, [ms of each round], MB of text] -> a Markdown table.
export function table(title, rows) {
  const lines = [`### ${title}`, '', '| measure | median ms | MB/s | rounds (ms) |', '|---|---:|---:|---|'];
  for (const [name, times, mb] of rows)
    lines.push(`| ${name} | ${median(times).toFixed(1)} | ${(mb / (median(times) / 1000)).toFixed(0)} | ${times.map((t) => t.toFixed(0)).join(' ')} |`);
  return lines.join('\n');
}

// A ratio of two medians against its target.
export function ratio(what, a, b, target) {
  const r = median(a) / median(b);
  return `| ${what} | ${r.toFixed(2)} | ${target.toFixed(2)} | ${r <= target ? 'met' : 'NOT met'} |`;
}
export const ratioHead = '| ratio | measured | target | |\n|---|---:|---:|---|';

// The word set's measure of has (words-node.mjs, words.html): a Set's
// hand-written fold (accents apart by NFD and dropped, case aside), and a
// million words of the entries, half of them entries and half an entry
// with its last letter changed, chosen alike everywhere.
export const foldJs = (s) => s.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
export function hasQueries(entries) {
  let s = 12345;
  const pick = (n) => { s ^= s << 13; s >>>= 0; s ^= s >>> 17; s ^= s << 5; s >>>= 0; return s % n; };
  return Array.from({ length: 1e6 }, (_, i) => {
    const e = entries[pick(entries.length)];
    return i % 2 ? e : `${e.slice(0, -1)}${e.at(-1) === 'q' ? 'x' : 'q'}`;
  });
}
