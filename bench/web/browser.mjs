// The package's benchmark in Debian's chromium (bench/web/run):
// browser.mjs WORK ROUNDS serves WORK and runs page.html there.
import { launch, serve, watchedPage } from '../../js/test/browser.js';
import { ratio, ratioHead, table } from './common.mjs';

const [work, rounds] = process.argv.slice(2);
const server = await serve(work);
const browser = await launch();
try {
  const { page, errors } = await watchedPage(browser.context);
  await page.goto(`${server.url}page.html?rounds=${rounds}`);
  await page.waitForFunction(() => window.results, null, { timeout: 600000, polling: 500 });
  const { times, textSize, agent } = await page.evaluate(() => window.results);
  if (errors.length) throw new Error(errors.join('; '));
  console.log(table(`chromium (${agent.match(/Chrome\/[0-9.]+/)?.[0]}): words.11, ${(textSize / 1e6).toFixed(1)} MB of text`,
    Object.entries(times).map(([k, t]) => [k, t, textSize / 1e6])));
  console.log(`\n${ratioHead}`);
  console.log(ratio("decodeBytes / DecompressionStream('gzip')", times.decodeBytes, times["DecompressionStream('gzip') to bytes"], 0.5));
} finally {
  await browser.close();
  server.close();
}
