// The word page (index.html): what a user's page does with the npm
// package zvdb. A database is a Map of word length -> the bytes of its
// file words.N, the sample's (sample/, packed from data/sample.txt) or
// files the user opens, or an archive of them (words.zip), held in a word
// set (Words) that finds entries by a crossword pattern or by the letters
// they are made of; a list pasted or dropped is packed here, offered for
// download as one archive and as each words.N.
import { lengthFromName, pack, packZip, Words, ZvdbError } from 'zvdb';

const $ = (id) => document.getElementById(id);
let words = new Words(new Map());

// files: a Map of length to bytes, or an archive's bytes.
function use(files, what) {
  const set = new Words(files);
  words.free();
  words = set;
  const lengths = words.lengths();
  $('loaded').textContent = `${what}: ${lengths.length} files, lengths ${lengths.join(', ') || 'none'}, ` +
                            `${words.count()} entries.`;
  document.body.dataset.ready = 'yes';
}

function show(found, note) {
  const list = $('found');
  list.replaceChildren(...found.slice(0, 500).map((e) => Object.assign(document.createElement('li'), { textContent: e })));
  $('found-note').textContent = found.length > 500 ? `${note}: the first 500 of ${found.length}.` : `${note}: ${found.length}.`;
}

// The entries whose letters fit the pattern, '?' for any letter, as the
// crossword helper (examples/crossword.c) finds them: what is typed
// besides letters and '?' is left out.
const byPattern = (pattern) => words.match(pattern.replace(/[^A-Za-z?]/g, ''));

// The entries spelled with some of the letters given, each used at most
// as often as it is given, a '?' a blank: the longest first.
function byLetters(letters) {
  const blanks = letters.split('?').length - 1;
  return words.anagrams(letters.replaceAll('?', ''), { blanks, whole: false });
}

async function loadSample() {
  const lengths = await (await fetch('sample/lengths.json')).json();
  const files = new Map();
  await Promise.all(lengths.map(async (n) => {
    files.set(n, new Uint8Array(await (await fetch(`sample/words.${n}`)).arrayBuffer()));
  }));
  use(files, 'The sample');
}

async function openFiles(list) {
  // One file whose name has no length: an archive, verified as it is read.
  if (list.length === 1 && !lengthFromName(list[0].name)) {
    try {
      use(new Uint8Array(await list[0].arrayBuffer()), list[0].name);
    } catch (e) {
      if (!(e instanceof ZvdbError)) throw e;
      $('loaded').textContent = `${list[0].name}: ${e.message}`;
    }
    return;
  }
  const files = new Map();
  for (const f of list) {
    const n = lengthFromName(f.name);
    if (n) files.set(n, new Uint8Array(await f.arrayBuffer()));
  }
  use(files, `${files.size} of the ${list.length} files opened`);
}

// The list to pack: a file dropped is taken as its bytes (UTF-8 or ISO
// 8859-1 alike, as zvpack takes them), the box's text as UTF-8.
let dropped = null;

function packList() {
  const started = performance.now();
  const files = pack(dropped ?? $('list').value);
  const ms = performance.now() - started;
  for (const a of document.querySelectorAll('#packed a, #packed-zip a')) URL.revokeObjectURL(a.href);
  const archive = packZip(dropped ?? $('list').value);
  const zip = Object.assign(document.createElement('a'), {
    href: URL.createObjectURL(new Blob([archive], { type: 'application/zip' })), download: 'words.zip', textContent: 'words.zip',
  });
  $('packed-zip').replaceChildren('All in one archive: ', zip, ` (${archive.length} bytes), or each file:`);
  $('packed').replaceChildren(...[...files].sort(([a], [b]) => a - b).map(([n, bytes]) => {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    a.download = `words.${n}`;
    a.textContent = `words.${n}`;
    const li = document.createElement('li');
    li.append(a, ` (${bytes.length} bytes)`);
    return li;
  }));
  $('pack-note').textContent = `${files.size} files in ${ms.toFixed(1)} ms.`;
}

$('by-pattern').addEventListener('submit', (e) => {
  e.preventDefault();
  show(byPattern($('pattern').value), `Fitting ${$('pattern').value}`);
});
$('by-letters').addEventListener('submit', (e) => {
  e.preventDefault();
  show(byLetters($('letters').value), `From ${$('letters').value}`);
});
$('files').addEventListener('change', (e) => openFiles([...e.target.files]));
$('sample').addEventListener('click', loadSample);
$('pack-list').addEventListener('click', packList);
$('list').addEventListener('input', () => { dropped = null; });
$('list').addEventListener('dragover', (e) => {
  e.preventDefault();
  $('list').classList.add('dropping');
});
$('list').addEventListener('dragleave', () => $('list').classList.remove('dropping'));
$('list').addEventListener('drop', async (e) => {
  e.preventDefault();
  $('list').classList.remove('dropping');
  const file = e.dataTransfer.files[0];
  if (!file) return;
  dropped = new Uint8Array(await file.arrayBuffer());
  $('list').value = new TextDecoder().decode(dropped.subarray(0, 1 << 16));
  packList();
});

await loadSample();
