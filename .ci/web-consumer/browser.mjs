// The installed package in Debian's chromium: the consumer's page
// (index.html) served from its folder (the argument) over http.
import { launch, serve, watchedPage } from '../../js/test/browser.js';

const server = await serve(process.argv[2]);
const browser = await launch();
try {
  const { page, errors } = await watchedPage(browser.context);
  await page.goto(server.url);
  await page.waitForSelector('body[data-result]', { state: 'attached' });
  const result = await page.getAttribute('body', 'data-result');
  if (!result.startsWith('ok') || errors.length) {
    console.error(`consumer in chromium: ${result}${errors.length ? `; ${errors.join('; ')}` : ''}`);
    process.exitCode = 1;
  } else {
    console.log(`consumer in chromium: zvdb ${result.slice(3)} works`);
  }
} finally {
  await browser.close();
  server.close();
}
