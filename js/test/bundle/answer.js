// What a page and its workers ask of the package in the bundles' test
// (bundles.test.js): the same answer wherever it runs.
import { decode, pack, Words } from 'zvdb';

export function answer(list) {
  const files = pack(list);
  const words = new Words(files);
  try {
    return [decode(files.get(5), 5).join(), words.match('a??le').join(), words.anagrams('lppa?').join()].join(' ');
  } finally {
    words.free();
  }
}
