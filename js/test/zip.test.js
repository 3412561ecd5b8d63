// The database as one archive: packZip's bytes zvpack --zip's, read by
// unzip, Python's zipfile and readZip as zvpack's files; an archive that zip -0 made read
// as well; every damaged archive, through readZip and new Words, BAD_FILE
// with what was wrong, and nothing decoded.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import * as zvdb from 'zvdb';
import { randomBytes, repo, tempDir, wordLists, zvpack, zvpackFiles } from './support.js';

const lists = [join(repo, 'data', 'sample.txt'), ...wordLists().filter((p) => /american-english$|ngerman/.test(p))];
const sorted = (files) => [...files].sort(([a], [b]) => a - b);
const same = (a, b) => assert.deepEqual(sorted(a).map(([n, f]) => [n, Buffer.from(f).toString('hex')]),
                                        sorted(b).map(([n, f]) => [n, Buffer.from(f).toString('hex')]));

// zvpack --zip's archive of a list (zvpack run with options before it).
function zvpackZip(list, options = []) {
  const t = tempDir();
  try {
    writeFileSync(join(t.dir, 'list'), list);
    execFileSync(zvpack, [...options, '--zip=db.zip', 'list'], { cwd: t.dir, stdio: ['ignore', 'ignore', 'ignore'] });
    return new Uint8Array(readFileSync(join(t.dir, 'db.zip')));
  } finally {
    t.remove();
  }
}

test('packZip gives zvpack --zip\'s bytes', () => {
  for (const path of lists) {
    const list = readFileSync(path);
    assert.ok(Buffer.from(zvdb.packZip(list)).equals(zvpackZip(list)), path);
  }
  const spelt = 'Straße\nÆble\nþorn\n';
  assert.ok(Buffer.from(zvdb.packZip(spelt, { spellOut: true })).equals(zvpackZip(spelt, ['--spell-out'])));
});

test('packZip: what unzip, Python\'s zipfile and readZip read of it is zvpack\'s files', () => {
  for (const path of lists) {
    const list = readFileSync(path);
    const native = zvpackFiles(list);
    const archive = zvdb.packZip(list);
    assert.deepEqual(zvdb.packZip(list), archive, 'the same bytes every time');
    same(zvdb.readZip(archive), native);
    const t = tempDir();
    try {
      writeFileSync(join(t.dir, 'db.zip'), archive);
      execFileSync('unzip', ['-tq', 'db.zip'], { cwd: t.dir });
      execFileSync('unzip', ['-q', '-d', 'out', 'db.zip'], { cwd: t.dir });
      same(new Map(readdirSync(join(t.dir, 'out')).map((f) => [zvdb.lengthFromName(f), readFileSync(join(t.dir, 'out', f))])), native);
      const names = execFileSync('python3', ['-c', 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); z.testzip(); print(" ".join(i.filename + ":" + str(i.compress_type) for i in z.infolist()))', 'db.zip'],
                                 { cwd: t.dir, encoding: 'utf8' }).trim().split(' ');
      assert.deepEqual(names, sorted(native).map(([n]) => `words.${n}:0`));
      // Words of the archive: the same set as of its files.
      const a = new zvdb.Words(archive);
      const b = new zvdb.Words(native);
      assert.deepEqual(a.lengths(), b.lengths());
      for (const n of a.lengths()) assert.equal(a.count(n), b.count(n));
      assert.deepEqual(a.match('?????'), b.match('?????'));
      a.free();
      b.free();
    } finally {
      t.remove();
    }
  }
  // An archive of an ArrayBuffer, and of spelt-out entries.
  assert.deepEqual(new zvdb.Words(zvdb.packZip('apple\n').buffer).match('apple'), ['apple']);
  same(zvdb.readZip(zvdb.packZip('Straße\n', { spellOut: true })), zvpackFiles('Straße\n', ['--spell-out']));
  same(zvdb.readZip(zvdb.packZip('')), new Map());
});

test('an archive zip -0 made of zvpack\'s files is read; one zip compressed is refused, saying how to store it', () => {
  const t = tempDir();
  try {
    // Files that deflate well, so that zip compresses them.
    const native = zvpackFiles(`${'apple\nample\n'.repeat(3000)}${readFileSync(join(repo, 'data', 'sample.txt'))}`);
    for (const [n, f] of native) writeFileSync(join(t.dir, `words.${n}`), f);
    const names = sorted(native).map(([n]) => `words.${n}`);
    execFileSync('zip', ['-q', '-0', 'stored.zip', ...names], { cwd: t.dir });
    same(zvdb.readZip(readFileSync(join(t.dir, 'stored.zip'))), native);
    execFileSync('zip', ['-q', '-9', 'deflated.zip', ...names], { cwd: t.dir });
    assert.throws(() => zvdb.readZip(readFileSync(join(t.dir, 'deflated.zip'))),
                  (e) => e instanceof zvdb.ZvdbError && e.status === 'BAD_FILE' && /zip -0/.test(e.message));
  } finally {
    t.remove();
  }
});

test('a damaged archive: BAD_FILE, with what was wrong, through readZip and new Words', () => {
  const good = zvdb.packZip('apple\napply\ncafé\nJean-Paul\n');
  const at = (archive, i, b) => {
    const a = archive.slice();
    a[i] = b;
    return a;
  };
  const flipped = [];
  for (let i = 0; i < good.length; i += 7) flipped.push([`byte ${i} flipped`, at(good, i, good[i] ^ 0x20)]);
  // The name from changed to to: in the local header alone, or in both
  // headers.
  const renamed = (from, to, everywhere = true) => {
    const a = good.slice();
    for (let i = 0, done = false; i + from.length <= a.length && !done; ++i)
      if (Buffer.from(a.subarray(i, i + from.length)).toString('latin1') === from) {
        a.set(Buffer.from(to, 'latin1'), i);
        done = !everywhere;
      }
    return a;
  };
  const cases = [
    ['no bytes', new Uint8Array(0)],
    ['random bytes', randomBytes(300, 7)],
    ['an HTML page', new TextEncoder().encode('<!doctype html><html><body>index</body></html>\n')],
    ['cut short', good.subarray(0, good.length - 10)],
    ['cut in the middle', good.subarray(0, good.length >> 1)],
    ['a file as it is', zvdb.pack('apple\n').get(5)],
    ['an entry renamed in its local header alone', renamed('words.5', 'words.6', false)],
    ['an entry named out of range', renamed('words.4', 'words.0')],
    ['a duplicate entry', renamed('words.5', 'words.4')],
    ...flipped,
  ];
  let detailed = 0;
  for (const [what, archive] of cases) {
    // A flipped byte in a place nothing checks (the version made by, say)
    // may leave a valid archive: then it must read as the good one.
    let files;
    try {
      files = zvdb.readZip(archive);
    } catch (e) {
      assert.ok(e instanceof zvdb.ZvdbError && e.status === 'BAD_FILE', `${what}: ${e}`);
      assert.match(e.message, /^readZip: not a database archive, or damaged: ./, what);
      assert.throws(() => new zvdb.Words(archive), (w) => w.status === 'BAD_FILE' && w.message === e.message.replace(/^readZip/, 'new Words'), what);
      ++detailed;
      continue;
    }
    same(files, zvdb.readZip(good));
  }
  assert.ok(detailed > cases.length / 2, `${detailed} of ${cases.length} refused`);
});
