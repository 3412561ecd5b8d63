// The installed package through a bundler (esbuild, .ci/web): this file
// bundled with zvdb into bundle.js, which bundle.html runs.
import * as zvdb from 'zvdb';
import { check } from './check.js';
const problems = check(zvdb);
document.body.dataset.result = problems.length ? problems.join('; ') : `ok ${zvdb.version}`;
