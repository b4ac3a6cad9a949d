// Headless Chromium for the editor's tests, benchmark and screenshot, kept
// off the network: every request that does not go to the local server is
// refused and recorded.
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

// The browser: TESSARY_CHROMIUM if set, else chromium on PATH.
export function chromiumPath() {
  if (process.env.TESSARY_CHROMIUM) return process.env.TESSARY_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this name
    }
  }
  throw new Error('no chromium on PATH; set TESSARY_CHROMIUM to the browser to use');
}

export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    // Without these Chromium keeps reaching for services a closed network refuses.
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
      '--no-first-run'],
  });
}

// Opens the editor at url (its fragment included) in a fresh context.
export async function openEditor(browser, url, options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const origin = new URL(url).origin;
  const outside = [];
  await context.route('**/*', (route) => {
    const target = route.request().url();
    if (target.startsWith(origin)) return route.continue();
    outside.push(target);
    return route.abort();
  });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  return { context, page, outside };
}
