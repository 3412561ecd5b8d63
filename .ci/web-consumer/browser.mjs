// The installed package in Debian's chromium: the consumer's pages
// served from its folder (the argument) over http, index.html (by an
// import map) and bundle.html (bundled).
import { launch, serve, watchedPage } from '../../js/test/browser.js';

const server = await serve(process.argv[2]);
const browser = await launch();
try {
  for (const name of ['index.html', 'bundle.html']) {
    const { page, errors } = await watchedPage(browser.context);
    await page.goto(server.url + name);
    await page.waitForSelector('body[data-result]', { state: 'attached' });
    const result = await page.getAttribute('body', 'data-result');
    if (!result.startsWith('ok') || errors.length) {
      console.error(`consumer in chromium, ${name}: ${result}${errors.length ? `; ${errors.join('; ')}` : ''}`);
      process.exitCode = 1;
    } else {
      console.log(`consumer in chromium, ${name}: zvdb ${result.slice(3)} works`);
    }
  }
} finally {
  await browser.close();
  server.close();
}
