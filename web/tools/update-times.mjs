// Measures in the browser how long the editor takes, after a keystroke, to
// have the picture up to date: the examples and a description of 10,000
// windows (bench/make-layout). node tools/update-times.mjs SITE
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch, openEditor } from './browser.mjs';
import { serve } from './serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = process.argv[2] ?? path.join(root, 'build-web', 'site');
const keystrokes = 41;

// Milliseconds from each key press to the first frame after the picture was
// updated, for keystrokes that change the layout: a weight typed after the
// last WINDOW of the text that has none, and taken away again.
async function updateTimes(page, text) {
  await page.evaluate(() => {
    const times = /** @type {any} */ (window);
    times.updateTimes = [];
    let pressed = 0;
    document.addEventListener('keydown', () => { pressed = performance.now(); }, true);
    new MutationObserver(() => {
      const start = pressed;
      requestAnimationFrame(() => times.updateTimes.push(performance.now() - start));
    }).observe(document.body, { attributes: true, attributeFilter: ['data-updates'] });
  });
  const bare = [...text.matchAll(/window(?![ \t]*[0-9])/gi)].pop();
  const afterLastWindow = bare.index + bare[0].length;
  await page.click('.cm-content');
  await page.keyboard.press('Control+End');
  for (let i = afterLastWindow; i < text.length; i++) await page.keyboard.press('ArrowLeft');
  for (let i = 0; i < keystrokes; i++) {
    const before = await page.evaluate(() => /** @type {any} */ (window).updateTimes.length);
    await page.keyboard.press(i % 2 ? 'Backspace' : String(2 + (i % 7)));
    await page.waitForFunction((n) => /** @type {any} */ (window).updateTimes.length > n, before);
    if ((await page.getAttribute('#status', 'class')) === 'refused') throw new Error('an edit made the layout wrong');
  }
  return page.evaluate(() => /** @type {any} */ (window).updateTimes);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const { server, url } = await serve(site);
const browser = await launch();
const layouts = readdirSync(path.join(root, 'examples'))
  .filter((f) => f.endsWith('.stack'))
  .map((f) => [f, readFileSync(path.join(root, 'examples', f), 'utf8')]);
layouts.push(['10,000 windows', execFileSync(path.join(root, 'bench', 'make-layout'), ['10000'], { encoding: 'utf8' })]);
console.log(`(median and slowest of ${keystrokes} keystrokes)\n`);
console.log('| layout | median | slowest |');
console.log('|---|---:|---:|');
try {
  for (const [name, text] of layouts) {
    const { page, context } = await openEditor(browser, `${url}#layout=${Buffer.from(text).toString('base64url')}`);
    const times = await updateTimes(page, text);
    console.log(`| ${name} | ${median(times).toFixed(1)} ms | ${Math.max(...times).toFixed(1)} ms |`);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
