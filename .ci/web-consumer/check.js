// A consumer of the installed package: the same checks in Node (node.mjs)
// and in chromium (index.html). Returns what went wrong, if anything.
export function check(zvdb) {
  const problems = [];
  const expect = (ok, what) => { if (!ok) problems.push(what); };
  const list = 'apple\napply\nample\nApple\ncafé\nJean-Paul\n';
  const files = zvdb.pack(list);
  expect(files.get(5)?.join(' ') === '0 120 120 88 32 196 97 34 216 121', 'pack: words.5 as zvpack writes it');
  expect(zvdb.decodeText(files.get(5), 5) === 'apple\napply\nample\nApple\n', 'decodeText');
  expect(zvdb.decode(files.get(4), 4).join() === 'cafe', 'decode');
  expect(new TextDecoder().decode(zvdb.decodeBytes(files.get(8), 8)) === 'Jean-Paul\n', 'decodeBytes');
  const r = new zvdb.Reader(files.get(5), 5);
  expect([...r].length === 4, 'Reader');
  r.free();
  const w = new zvdb.Writer(5);
  for (const e of ['apple', 'apply', 'ample', 'Apple']) w.add(e);
  w.finish();
  expect(w.bytes().join() === files.get(5).join(), 'Writer');
  w.free();
  expect(zvdb.fold('Škoda') === 'Skoda' && zvdb.letters('café') === 4 && zvdb.lengthFromName('words.11') === 11, 'fold, letters, lengthFromName');
  try {
    zvdb.fold('1234');
    problems.push('fold of no letters threw nothing');
  } catch (e) {
    expect(e instanceof zvdb.ZvdbError && e.status === 'NO_LETTERS', 'ZvdbError NO_LETTERS');
  }
  expect(zvdb.spellOut('Straße') === 'Strasse', 'spellOut');
  const words = new zvdb.Words(files);
  expect(words.count() === 6 && words.count(5) === 4 && words.get(8, 0) === 'Jean-Paul', 'Words: count, get');
  expect(words.has('CAFÉ') && !words.has('CAFÉ', 'exact') && words.has('jeanpaul', 'letters'), 'Words: has');
  expect(words.match('a??le').join() === 'apple,ample,Apple', 'Words: match');
  expect(words.anagrams('lppa', { blanks: 1 }).join() === 'apple,apply,Apple', 'Words: anagrams');
  words.free();
  expect(/^\d+\.\d+\.\d+$/.test(zvdb.version), 'version');
  return problems;
}
