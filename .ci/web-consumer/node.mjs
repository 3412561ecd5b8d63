// The installed package in Node, imported by its name.
import * as zvdb from 'zvdb';
import { check } from './check.js';

const problems = check(zvdb);
if (problems.length) {
  console.error(`consumer in Node: ${problems.join('; ')}`);
  process.exit(1);
}
console.log(`consumer in Node: zvdb ${zvdb.version} works`);
