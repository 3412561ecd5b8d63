// Resolves once both modules are in place (src/load.js): a module of its
// own, so that a bundle which does not ask for it has only the module its
// calls need.
import { mainModule } from './main.js';
import { readModule } from './read.js';

export const ready = Promise.all([readModule.ready, mainModule.ready]).then(() => {});
