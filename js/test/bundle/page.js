// The page of the bundles' test: its own answer once the package is ready,
// and its worker's (classic or module, as the build made it) to the message
// posted right after the worker was made; each in an attribute of <body>.
// start() is given the worker.
import { ready } from 'zvdb';
import { answer } from './answer.js';

export const list = 'apple\napply\nample\nApple\ncafé\n';

export function start(worker) {
  const body = document.body.dataset;
  worker.onmessage = (e) => { body.worker = e.data; };
  worker.onerror = (e) => { body.worker = `error: ${e.message}`; };
  worker.postMessage(list);
  ready.then(() => { body.page = answer(list); }, (e) => { body.page = `error: ${e}`; });
}
