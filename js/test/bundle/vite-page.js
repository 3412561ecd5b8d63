// The page built by vite, which bundles the worker it finds here: in its
// default worker format (a classic worker), or in mode "es" a module one.
import { start } from './page.js';

start(import.meta.env.MODE === 'es'
  ? new Worker(new URL('./worker.js', import.meta.url), { type: 'module' })
  : new Worker(new URL('./worker.js', import.meta.url)));
