// Headless Chromium for the editor's tests, benchmark and screenshot, kept
// off the network: every request that does not go to the local server is
// refused and recorded, and so is every one the page's content security
// policy stops before it is sent.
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

// Opens the editor at url (its fragment included) in a fresh context; with
// ready false, does not wait for it to start. outside() lists the requests
// for any other origin made so far.
export async function openEditor(browser, url, options = {}, { ready = true } = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const origin = new URL(url).origin;
  const routed = [];
  await context.route('**/*', (route) => {
    const target = route.request().url();
    if (target.startsWith(`${origin}/`)) return route.continue();
    routed.push(target);
    return route.abort();
  });
  await context.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      const blocked = JSON.parse(sessionStorage.getItem('tessary.blocked') ?? '[]');
      blocked.push(`${event.violatedDirective}: ${event.blockedURI}`);
      sessionStorage.setItem('tessary.blocked', JSON.stringify(blocked));
    });
  });
  const page = await context.newPage();
  await page.goto(url);
  if (ready) await page.waitForSelector('body[data-ready="true"]');
  const outside = async () => {
    const blocked = [];
    for (const open of context.pages()) {
      blocked.push(...(await open.evaluate(() => JSON.parse(sessionStorage.getItem('tessary.blocked') ?? '[]'))));
    }
    return [...routed, ...blocked];
  };
  return { context, page, outside };
}
