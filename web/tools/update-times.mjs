// Measures in the browser, for each keystroke, how long the editor takes to
// have the picture up to date and the longest task its main thread ran
// meanwhile (a key pressed then waits that long at most): the examples and a
// description of 10,000 windows (bench/make-layout). node tools/update-times.mjs SITE
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch, openEditor } from './browser.mjs';
import { serve } from './serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = process.argv[2] ?? path.join(root, 'build-web', 'site');
const keystrokes = 41;

// For keystrokes that change the layout (a weight typed after the last WINDOW
// of the text that has none, and taken away again): the milliseconds from the
// key press to the first frame after the picture was updated, and the longest
// task the page's main thread ran in that time (a key pressed meanwhile waits
// that long at most), read from a trace of the browser.
async function updateTimes(browser, page, text) {
  await page.evaluate(() => {
    const times = /** @type {any} */ (window);
    times.updateTimes = [];
    let pressed = 0;
    document.addEventListener('keydown', () => {
      pressed = performance.now();
      performance.mark('key');
    }, true);
    new MutationObserver(() => {
      const start = pressed;
      requestAnimationFrame(() => {
        times.updateTimes.push(performance.now() - start);
        performance.mark('current');
      });
    }).observe(document.body, { attributes: true, attributeFilter: ['data-updates'] });
  });
  const bare = [...text.matchAll(/window(?![ \t]*[0-9])/gi)].pop();
  const afterLastWindow = bare.index + bare[0].length;
  await page.click('.cm-content');
  await page.keyboard.press('Control+End');
  for (let i = afterLastWindow; i < text.length; i++) await page.keyboard.press('ArrowLeft');
  await browser.startTracing(page, { categories: ['toplevel', 'blink.user_timing'] });
  for (let i = 0; i < keystrokes; i++) {
    const before = await page.evaluate(() => /** @type {any} */ (window).updateTimes.length);
    await page.keyboard.press(i % 2 ? 'Backspace' : String(2 + (i % 7)));
    await page.waitForFunction((n) => /** @type {any} */ (window).updateTimes.length > n, before);
    if ((await page.getAttribute('#status', 'class')) === 'refused') throw new Error('an edit made the layout wrong');
  }
  const trace = JSON.parse((await browser.stopTracing()).toString('utf8')).traceEvents;
  return { updated: await page.evaluate(() => /** @type {any} */ (window).updateTimes), blocked: longestTasks(trace) };
}

// The longest task of the page's main thread between each mark "key" and the
// "current" after it, in milliseconds.
function longestTasks(trace) {
  const marks = trace.filter((e) => (e.name === 'key' || e.name === 'current') && e.ph !== 'e').sort((a, b) => a.ts - b.ts);
  const main = trace.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain' && marks.some((m) => m.pid === e.pid));
  const tasks = trace.filter((e) => e.name === 'ThreadControllerImpl::RunTask' && e.ph === 'X' && e.pid === main?.pid && e.tid === main?.tid);
  const longest = [];
  for (let i = 0; i < marks.length; i++) {
    if (marks[i].name !== 'key') continue;
    const end = marks.slice(i + 1).find((m) => m.name === 'current');
    if (!end) continue;
    const overlapping = tasks.filter((t) => t.ts < end.ts && t.ts + t.dur > marks[i].ts).map((t) => t.dur / 1000);
    longest.push(Math.max(0, ...overlapping));
  }
  return longest;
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
console.log('| layout | picture current, median | slowest | longest main-thread task, median | slowest |');
console.log('|---|---:|---:|---:|---:|');
try {
  for (const [name, text] of layouts) {
    const { page, context } = await openEditor(browser, `${url}#layout=${Buffer.from(text).toString('base64url')}`);
    const { updated, blocked } = await updateTimes(browser, page, text);
    const ms = (value) => `${value.toFixed(1)} ms`;
    console.log(`| ${name} | ${ms(median(updated))} | ${ms(Math.max(...updated))} | ${ms(median(blocked))} | ${ms(Math.max(...blocked))} |`);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
