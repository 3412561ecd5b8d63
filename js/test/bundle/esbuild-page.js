// The page bundled by esbuild: its worker, bundled apart, named by the
// page (globalThis.zvWorker: its URL and type).
import { start } from './page.js';

start(new Worker(globalThis.zvWorker.url, { type: globalThis.zvWorker.type }));
