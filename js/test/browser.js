// Debian's chromium driven headless by playwright-core, and a static
// server on 127.0.0.1 (python3 -m http.server, as the page's README says):
// what the page's test, the consumer of the tarball (.ci/web) and the
// benchmark (bench/web/) run pages in. chromium is CHROMIUM, else the
// first chromium on PATH.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('no chromium on PATH: install Debian\'s (scripts/deps browser) or set CHROMIUM');
  }
}

// A browser in a fresh profile; close() ends it and removes the profile.
export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'zvdb-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page that fails on any console error or uncaught exception: errors()
// lists them.
export async function watchedPage(context) {
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => errors.push(`uncaught: ${e.message}`));
  return { page, errors };
}

// python3 -m http.server over folder on 127.0.0.1, on a free port.
export async function serve(folder) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
  const port = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/port (\d+)/);
      if (m) resolve(Number(m[1]));
    });
    server.on('exit', (code) => reject(new Error(`http.server ended (${code}): ${out}`)));
  });
  return { url: `http://127.0.0.1:${port}/`, close: () => server.kill() };
}
