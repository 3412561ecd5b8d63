// The word page (examples/web/) in Debian's chromium, served over http by
// python3 -m http.server: the sample loads, a pattern and letters find
// their entries, a pasted list packs into zvpack's files, downloaded one
// by one and as one archive, an archive opens; and nothing reaches the
// console as an error.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { launch, serve, watchedPage } from './browser.js';
import * as zvdb from 'zvdb';
import { repo, zvpackFiles } from './support.js';

let browser, server, page, errors;
before(async () => {
  server = await serve(join(repo, 'examples', 'web'));
  browser = await launch();
  ({ page, errors } = await watchedPage(browser.context));
  await page.goto(server.url);
  await page.waitForSelector('body[data-ready="yes"]');
});
after(async () => {
  await browser?.close();
  server?.close();
});

test('the sample shipped beside the page is zvpack\'s of data/sample.txt', () => {
  const files = zvpackFiles(readFileSync(join(repo, 'data', 'sample.txt')));
  const lengths = JSON.parse(readFileSync(join(repo, 'examples', 'web', 'sample', 'lengths.json'), 'utf8'));
  assert.deepEqual(lengths, [...files.keys()].sort((a, b) => a - b));
  for (const [n, bytes] of files)
    assert.deepEqual(new Uint8Array(readFileSync(join(repo, 'examples', 'web', 'sample', `words.${n}`))), bytes);
});

const found = () => page.$$eval('#found li', (items) => items.map((li) => li.textContent));

test('a pattern finds its entries, case and modifiers aside', async () => {
  await page.fill('#pattern', 'a??le');
  await page.click('#by-pattern button');
  assert.deepEqual(await found(), ['apple', 'ample', 'Apple']);
  await page.fill('#pattern', 'r??kn?o?l');
  await page.click('#by-pattern button');
  assert.deepEqual(await found(), ["rock 'n' roll"]);
});

test('letters, and blanks, find the entries spelled with them', async () => {
  await page.fill('#letters', 'PLEAPY');
  await page.click('#by-letters button');
  assert.deepEqual(await found(), ['apple', 'apply', 'Apple']);
  await page.fill('#letters', 'plap?y');  // a blank
  await page.click('#by-letters button');
  assert.deepEqual(await found(), ['apple', 'apply', 'Apple', 'ab']);
});

test('a pasted list packs into zvpack\'s files, each downloaded', async () => {
  const list = 'apple\napply\nample\nApple\ncafé\nJean-Paul\nrock \'n\' roll\n';
  await page.fill('#list', list);
  await page.click('#pack-list');
  const links = await page.$$eval('#packed a', (as) => as.map((a) => a.download));
  const native = zvpackFiles(list);
  assert.deepEqual(links, [...native.keys()].sort((a, b) => a - b).map((n) => `words.${n}`));
  for (const name of links) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(`#packed a[download="${name}"]`)]);
    const stream = await download.createReadStream();
    const chunks = [];
    for await (const c of stream) chunks.push(c);
    assert.deepEqual(new Uint8Array(Buffer.concat(chunks)), native.get(Number(name.slice(6))), name);
  }
});

test('a list dropped on the box packs as its bytes', async () => {
  const list = Buffer.from('r\xe9sum\xe9\nZo\xeb\n', 'latin1');  // ISO 8859-1, not UTF-8
  await page.evaluate(async (bytes) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(bytes)], 'list.txt'));
    document.getElementById('list').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, [...list]);
  await page.waitForFunction(() => document.querySelectorAll('#packed a').length === 2);
  const got = await page.$$eval('#packed a', (as) => Promise.all(as.map(async (a) => [a.download, [...new Uint8Array(await (await fetch(a.href)).arrayBuffer())]])));
  const native = zvpackFiles(list);
  assert.deepEqual(Object.fromEntries(got), Object.fromEntries([...native].map(([n, b]) => [`words.${n}`, [...b]])));
});

test('a pasted list is offered as one archive, the files zvpack writes', async () => {
  const list = 'apple\napply\nample\nApple\ncafé\n';
  await page.fill('#list', list);
  await page.click('#pack-list');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#packed-zip a[download="words.zip"]')]);
  const chunks = [];
  for await (const c of await download.createReadStream()) chunks.push(c);
  const files = zvdb.readZip(Buffer.concat(chunks));
  const native = zvpackFiles(list);
  assert.deepEqual([...files.keys()].sort(), [...native.keys()].sort());
  for (const [n, bytes] of native) assert.deepEqual(files.get(n), bytes);
});

test('an archive opened is verified, then searched', async () => {
  const archive = Buffer.from(zvdb.packZip('apple\napply\nangle\n'));
  await page.setInputFiles('#files', { name: 'db.zip', mimeType: 'application/zip', buffer: archive });
  await page.waitForFunction(() => document.getElementById('loaded').textContent.startsWith('db.zip: 1 files'));
  await page.fill('#pattern', 'a??le');
  await page.click('#by-pattern button');
  assert.deepEqual(await found(), ['apple', 'angle']);
  await page.setInputFiles('#files', { name: 'bad.zip', mimeType: 'application/zip', buffer: archive.subarray(0, 40) });
  await page.waitForFunction(() => document.getElementById('loaded').textContent.startsWith('bad.zip: new Words: not a database archive'));
});

test('no error on the console', () => assert.deepEqual(errors, []));
