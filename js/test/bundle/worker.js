// A worker that answers every message, the first one posted right after
// new Worker() too.
import { answer } from './answer.js';

self.onmessage = (e) => self.postMessage(answer(e.data));
