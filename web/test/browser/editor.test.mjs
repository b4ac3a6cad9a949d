// The editor in a real browser, used as a person would: typing, mistakes and
// their fixes, monitor sizes, the grid file it downloads, and the shared link.
// Needs the built site (scripts/web) and the converter (build/tessary).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launch, openEditor } from '../../tools/browser.mjs';
import { serve } from '../../tools/serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const site = process.env.TESSARY_SITE ?? path.join(root, 'build-web', 'site');
const tessary = process.env.TESSARY_BINARY ?? path.join(root, 'build', 'tessary');
const preview = process.env.TESSARY_PREVIEW_BINARY ?? path.join(root, 'build', 'tessary-preview');

let server;
let address;
let browser;

function fragmentOf(text) {
  return `#layout=${Buffer.from(text, 'utf8').toString('base64url')}`;
}

function open(text) {
  return openEditor(browser, text === undefined ? address : address + fragmentOf(text));
}

// Waits for the page to take in the change made by act.
async function updated(page, act) {
  const before = Number(await page.getAttribute('body', 'data-updates'));
  await act();
  await page.waitForFunction((n) => Number(document.body.dataset.updates) > n, before);
}

// The picture as drawn, without the marks of the window pointed at and selected.
const serialized = async (page) => (await page.$eval('#picture svg', (svg) => new XMLSerializer().serializeToString(svg)))
  .replace(/ (marked|selected)(?=[ "])/g, '');

// Types text over the whole description: the first key replaces it, so the
// text is never empty on the way (an empty text shows no picture).
async function replaceText(page, text) {
  await page.click('.cm-content');
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text);
}

// Puts text in place of the description as a paste from the clipboard does.
async function paste(page, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.click('.cm-content');
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Control+V');
}

// The rectangles of the windows drawn, as "x y width height".
function windowRects(page) {
  return page.$$eval('#picture rect.window', (rects) =>
    rects.map((r) => ['x', 'y', 'width', 'height'].map((a) => r.getAttribute(a)).join(' ')),
  );
}

// What the command-line programs do with a description.
function converted(text) {
  const folder = mkdtempSync(path.join(tmpdir(), 'tessary-web-'));
  writeFileSync(path.join(folder, 'in.stack'), text, 'latin1');
  const run = spawnSync(tessary, ['in.stack', 'out.grid'], { cwd: folder, stdio: 'ignore' });
  return run.status === 0 ? readFileSync(path.join(folder, 'out.grid')) : null;
}

// The text of the layout this browser keeps in its store ('current', or the one
// set aside), or null.
function keptText(page, record = 'current') {
  return page.evaluate((key) => new Promise((resolve, reject) => {
    const open = indexedDB.open('tessary');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const request = open.result.transaction('layouts').objectStore('layouts').get(key);
      request.onsuccess = () => {
        open.result.close();
        resolve(request.result?.text ?? null);
      };
    };
  }), record);
}

// Waits until this browser keeps text, its writes being asynchronous.
async function keptAs(page, text) {
  const deadline = Date.now() + 10_000;
  while ((await keptText(page)) !== text) {
    if (Date.now() > deadline) assert.fail(`this browser keeps ${JSON.stringify(await keptText(page))}, not ${JSON.stringify(text)}`);
    await page.waitForTimeout(50);
  }
}

function checked(text, name) {
  const folder = mkdtempSync(path.join(tmpdir(), 'tessary-web-'));
  writeFileSync(path.join(folder, name), text);
  return spawnSync(preview, ['--check', name], { cwd: folder, encoding: 'utf8' }).stderr;
}

// WCAG 2 contrast of two colours given as [red, green, blue] from 0 to 255.
function contrast(a, b) {
  const luminance = (colour) => {
    const [r, g, b] = colour.map((channel) => {
      const v = channel / 255;
      return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

// A computed colour, "rgb(r, g, b)", as [r, g, b].
function channels(colour) {
  const match = /^rgb\((\d+), (\d+), (\d+)\)$/.exec(colour);
  assert.ok(match, `a colour: ${colour}`);
  return match.slice(1).map(Number);
}

// A fill of the given opacity over what lies under it.
const over = (fill, opacity, under) => fill.map((channel, i) => opacity * channel + (1 - opacity) * under[i]);

before(async () => {
  ({ server, url: address } = await serve(site));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

describe('the editor', () => {
  test('draws the windows of a description typed key by key', async () => {
    const { page, context } = await open('');
    await replaceText(page, 'MONITOR 1 HSTACK ( WINDOW WINDOW 2 )');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    assert.deepEqual(await windowRects(page), ['0 0 640 1080', '640 0 1280 1080']);
    assert.deepEqual(await page.$$eval('#windows li', (items) => items.map((i) => i.textContent)), [
      'Window 1 on monitor 1: 640 by 1080 pixels at (0, 0)',
      'Window 2 on monitor 1: 1280 by 1080 pixels at (640, 0)',
    ]);
    await context.close();
  });

  test('marks a mistake where it stands, in the words of the check, and clears it once fixed', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK ( WINDOW WINDOW )\n');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    const mistake = 'MONITOR 1 HSTACK (\n  WINDOW , WINDOW\n)\n';
    await replaceText(page, mistake);
    await page.waitForSelector('.cm-lintRange-error');
    // The marker covers the comma on line 2, column 10.
    const marked = await page.$eval('.cm-lintRange-error', (e) => ({
      text: e.textContent,
      line: [...document.querySelectorAll('.cm-line')].indexOf(e.closest('.cm-line')) + 1,
      column: e.closest('.cm-line').textContent.indexOf(e.textContent) + 1,
    }));
    assert.deepEqual(marked, { text: ',', line: 2, column: 10 });
    const report = checked(mistake, 'layout.stack');
    await page.waitForFunction((expected) => document.querySelector('#report').textContent === expected, report);
    // The last good picture stays, beside what the converter would write now.
    assert.equal((await windowRects(page)).length, 2);
    assert.match(await page.textContent('#grid'), /NumberOfGroups = 0\n/);
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await replaceText(page, 'MONITOR 1 HSTACK (\n  WINDOW WINDOW WINDOW\n)\n');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 3);
    assert.equal(await page.$('.cm-lintRange-error'), null);
    assert.equal(await page.textContent('#report'), '');
    await context.close();
  });

  test('marks elements and mistakes on their own bytes after lines that end in CR LF', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK ( WINDOW\r\n\r\n WINDOW 2 )\n');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    await page.hover('#picture rect.window[data-group="2"]', { force: true });
    await page.waitForSelector('.cm-marked-element');
    assert.equal(await page.textContent('.cm-marked-element'), 'WINDOW 2');
    await page.hover('#picture rect.window[data-group="1"]', { force: true });
    await page.waitForFunction(() => document.querySelector('.cm-marked-element')?.textContent === 'WINDOW');
    await paste(page, 'MONITOR 1 HSTACK (\r\n  WINDOW\r\n  WINDOW , WINDOW\r\n)\r\n');
    await page.waitForSelector('.cm-lintRange-error');
    assert.equal(await page.textContent('.cm-lintRange-error'), ',');
    await context.close();
  });

  test('places the windows on the monitor size chosen', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK ( WINDOW 300! WINDOW WINDOW 2 )');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 3);
    await page.selectOption('#monitor-1-preset', '2560x1440');
    await page.waitForFunction(() => document.querySelector('#picture rect.window[data-group="2"]').getAttribute('width') !== '540');
    assert.deepEqual(await windowRects(page), ['0 0 300 1440', '300 0 753.33 1440', '1053.33 0 1506.67 1440']);
    await page.fill('#monitor-1-width', '1000');
    await page.press('#monitor-1-width', 'Enter');
    await page.waitForFunction(() => document.querySelector('#picture rect.window[data-group="2"]').getAttribute('width') === '233.33');
    assert.equal(await page.inputValue('#monitor-1-preset'), 'custom');
    await context.close();
  });

  test('shows the section of the window pointed at and the element that made it, and the reverse', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK ( WINDOW WINDOW 2 )');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    await page.hover('#picture rect.window[data-group="2"]', { force: true });
    await page.waitForSelector('.cm-marked-element');
    assert.equal(await page.textContent('.cm-marked-element'), 'WINDOW 2');
    assert.equal(
      await page.textContent('#section'),
      '[2]\n  TriggerTop    = [Monitor1Top]\n  TriggerRight  = [Monitor1Right]\n  TriggerBottom = [Monitor1Bottom]\n' +
        '  TriggerLeft   = [Monitor1Left] + [Monitor1Width] / 3\n  GridTop       = [Monitor1Top]\n' +
        '  GridRight     = [Monitor1Right]\n  GridBottom    = [Monitor1Bottom]\n' +
        '  GridLeft      = [Monitor1Left] + [Monitor1Width] / 3\n',
    );
    // A section followed by another ends with its last key, as the last one does.
    await page.hover('#picture rect.window[data-group="1"]', { force: true });
    await page.waitForFunction(() => document.querySelector('#section').textContent.startsWith('[1]\n'));
    const first = (await page.textContent('#section')).split('\n');
    assert.deepEqual([first.length, first[0], first[8], first[9]], [10, '[1]', '  GridLeft      = [Monitor1Left]', '']);
    // The cursor on the first WINDOW marks the first window.
    await page.click('.cm-content');
    await page.keyboard.press('Control+Home');
    for (let i = 0; i < 'MONITOR 1 HSTACK ( WIN'.length; i++) await page.keyboard.press('ArrowRight');
    await page.waitForSelector('#picture rect.window.marked');
    assert.equal(await page.$eval('#picture rect.window.marked', (r) => r.dataset.group), '1');
    await context.close();
  });

  test('downloads exactly the bytes tessary writes, for every example and every fixture that converts', async () => {
    const folders = [path.join(root, 'examples'), path.join(root, 'tests', 'e2e')];
    let compared = 0;
    for (const folder of folders) {
      for (const file of readdirSync(folder).filter((f) => f.endsWith('.stack'))) {
        const text = readFileSync(path.join(folder, file), 'latin1');
        const expected = converted(text);
        const { page, context } = await open(text);
        if (expected === null) {
          assert.equal(await page.isDisabled('#download'), true, file);
        } else {
          // A grid file of zero groups, for a text with an error, is taken once confirmed.
          const asked = [];
          page.on('dialog', (dialog) => { asked.push(dialog.message()); dialog.accept(); });
          const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
          assert.equal(asked.length, (await page.getAttribute('#status', 'class')) === 'refused' ? 1 : 0, file);
          assert.equal(download.suggestedFilename(), 'layout.grid');
          const saved = readFileSync(await download.path());
          assert.ok(saved.equals(expected), `${file}: the downloaded grid file differs from tessary's`);
          compared++;
        }
        await context.close();
      }
    }
    assert.ok(compared >= 20, `only ${compared} grid files compared`);
  });

  test('keeps the description in a link to share and across a reload', async () => {
    const { page, context } = await open();
    const text = 'MONITOR 2 VSTACK ( WINDOW 40! WINDOW )';
    await replaceText(page, text);
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    // The address follows the text once typing stops.
    await page.waitForURL((url) => url.hash === `${fragmentOf(text)}&name=sidebar`);
    const link = page.url();
    assert.ok(link.includes('#layout='));
    const shared = await browser.newPage();
    await shared.goto(link);
    await shared.waitForSelector('body[data-ready="true"]');
    assert.equal(await shared.textContent('.cm-content'), text);
    await shared.close();
    await page.goto(address);  // no fragment: what this browser kept
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await page.textContent('.cm-content'), text);
    await context.close();
  });

  test('opens the examples, on the monitors the README draws them on', async () => {
    const { page, context } = await open();
    await page.selectOption('#examples', 'two-monitors');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 5);
    assert.equal(await page.inputValue('#monitor-2-preset'), '1080x1920');
    const example = readFileSync(path.join(root, 'examples', 'two-monitors.stack'), 'utf8');
    await page.waitForURL((url) => url.hash === `${fragmentOf(example)}&name=two-monitors&monitors=2%3D1080x1920`);
    await context.close();
  });

  test('every control is reached from the keyboard', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK ( WINDOW )');
    const reached = new Set();
    for (let i = 0; i < 16; i++) {
      // Tab indents inside the text; Escape first lets it move on.
      if (await page.evaluate(() => document.activeElement.classList.contains('cm-content'))) await page.keyboard.press('Escape');
      await page.keyboard.press('Tab');
      reached.add(await page.evaluate(() => document.activeElement.id || document.activeElement.className));
    }
    for (const control of ['examples', 'download', 'copy', 'share', 'cm-content', 'monitor-1-preset', 'monitor-1-width']) {
      assert.ok([...reached].some((r) => r.includes(control)), `${control} is not reached by Tab: ${[...reached]}`);
    }
    await context.close();
  });

  test('after an edit, the picture is the one drawn anew for the text, changed where the edit changed it', async () => {
    const rows = Array.from({ length: 8 }, () => '  HSTACK ( WINDOW WINDOW WINDOW WINDOW )');
    const { page, context } = await open(`MONITOR 1 VSTACK (\n${rows.join('\n')}\n)\n`);
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 32);
    await page.evaluate(() => { /** @type {any} */ (window).drawnPicture = document.querySelector('#picture svg'); });
    // A weight for the last window of the third row.
    await page.click('.cm-content');
    await page.keyboard.press('Control+Home');
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('End');
    for (let i = 0; i < 2; i++) await page.keyboard.press('ArrowLeft');
    await page.keyboard.type(' ');
    await updated(page, () => page.keyboard.type('3'));
    rows[2] = '  HSTACK ( WINDOW WINDOW WINDOW WINDOW 3 )';
    const edited = `MONITOR 1 VSTACK (\n${rows.join('\n')}\n)\n`;
    assert.equal(await page.evaluate(() => document.querySelector('#picture svg') === /** @type {any} */ (window).drawnPicture), true,
      'the picture was drawn anew, not brought up to date');
    const fresh = await open(edited);
    assert.equal(await serialized(page), await serialized(fresh.page));
    assert.equal((await windowRects(page))[11], '960 270 960 135');
    await fresh.context.close();
    await context.close();
  });

  test('says that the converter could not be loaded, instead of loading for ever', async () => {
    const context = await browser.newContext();
    await context.route('**/tessary_editor.wasm', (route) => route.fulfill({ status: 404, body: 'not found' }));
    const page = await context.newPage();
    await page.goto(address);
    await page.waitForSelector('body[data-failed="true"]');
    assert.match(await page.textContent('#status'), /^The editor could not start: /);
    assert.equal(await page.getAttribute('#status', 'class'), 'refused');
    await context.close();
  });

  test('says whether a copy to the clipboard worked', async () => {
    const text = 'MONITOR 1 HSTACK ( WINDOW )';
    const refused = await open(text);
    await refused.page.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new Error('the clipboard is not allowed'));
    });
    await refused.page.click('#copy');
    await refused.page.waitForSelector('#notice.failed');
    assert.equal(await refused.page.textContent('#notice'), 'The grid file could not be copied: the clipboard is not allowed');
    await refused.context.close();
    const allowed = await openEditor(browser, address + fragmentOf(text), { permissions: ['clipboard-read', 'clipboard-write'] });
    await allowed.page.click('#share');
    await allowed.page.waitForSelector('#notice.done');
    assert.equal(await allowed.page.textContent('#notice'), 'The link is copied.');
    await allowed.page.click('#copy');
    await allowed.page.waitForFunction(() => document.querySelector('#notice').textContent === 'The grid file is copied.');
    assert.equal(await allowed.page.evaluate(() => navigator.clipboard.readText()), converted(text).toString('latin1'));
    await allowed.context.close();
  });

  test('makes no request to any other origin, in anything a person does', async () => {
    const { page, context, outside } = await open();
    await page.selectOption('#examples', 'two-monitors');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 5);
    await replaceText(page, 'MONITOR 1 HSTACK ( WINDOW WINDOW , )');
    await page.waitForSelector('.cm-lintRange-error');
    await replaceText(page, 'MONITOR 1 HSTACK ( WINDOW WINDOW 2 )');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    await page.hover('#picture rect.window[data-group="2"]', { force: true });
    await page.waitForSelector('.cm-marked-element');
    await page.selectOption('#monitor-1-preset', '2560x1440');
    await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.deepEqual(await outside(), []);
    await context.close();
  });
});


// Writes the limit descriptions fuzz/make-limit-seeds makes, and gives back one.
function limitSeed(name) {
  const folder = mkdtempSync(path.join(tmpdir(), 'tessary-web-seeds-'));
  spawnSync('bash', [path.join(root, 'fuzz', 'make-limit-seeds'), 'descriptions', folder], { stdio: 'ignore' });
  return readFileSync(path.join(folder, `limit-${name}.stack`), 'latin1');
}

describe('the editor formats', () => {
  // What tessary-preview --format prints for a description.
  function formattedByPreview(text) {
    const folder = mkdtempSync(path.join(tmpdir(), 'tessary-web-'));
    writeFileSync(path.join(folder, 'in.stack'), text);
    return spawnSync(preview, ['--format', 'in.stack'], { cwd: folder, encoding: 'utf8' }).stdout;
  }
  const lines = (page) => page.evaluate(() => [...document.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\n'));

  test('Format lays the text out as tessary-preview --format does, and the grid file stays the same', async () => {
    const text = 'monitor 1 hstack (   window 300!   # the sidebar\n vstack ( window window 2 ) )\n';
    const { page, context } = await openEditor(browser, address + fragmentOf(text));
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 3);
    const before = converted(await lines(page));
    await page.click('#format');
    await page.waitForFunction(() => /formatted\.$/.test(document.querySelector('#notice')?.textContent ?? ''));
    const formatted = await lines(page);
    assert.equal(formatted, formattedByPreview(text));
    assert.notEqual(formatted, text);
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 3);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    assert.ok(readFileSync(await download.path()).equals(before));

    await replaceText(page, 'MONITOR 1 HSTACK ( WINDOW 300 ! )');
    await page.click('#format');
    await page.waitForFunction(() => /has an error/.test(document.querySelector('#notice')?.textContent ?? ''));
    await context.close();
  });
});

describe('the editor never misleads', () => {
  test('hands the module the bytes a saved file holds: a lone CR stays a CR', async () => {
    // Within a comment a CR ends no line, for tessary: the whole text is one comment.
    const text = '# two windows\rMONITOR 1 HSTACK ( WINDOW WINDOW )\n';
    const { page, context } = await open(text);
    assert.equal(converted(text).toString('latin1').includes('NumberOfGroups = 0'), true);
    await page.waitForFunction(() => document.querySelector('#status').className === 'refused');
    assert.equal(await page.textContent('#report'), checked(text, 'layout.stack'));
    const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#download-description')]);
    assert.equal(readFileSync(await saved.path(), 'latin1'), text);
    page.once('dialog', (dialog) => dialog.accept());
    const [grid] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    assert.ok(readFileSync(await grid.path()).equals(converted(text)));
    await context.close();
  });

  test('shows the last good layout dimmed, with the error\'s line, and nothing for an empty text', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK (\n  WINDOW WINDOW\n)\n');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    assert.equal(await page.getAttribute('#result', 'class'), 'result');
    await page.click('.cm-content');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('End');
    await page.keyboard.type(' ,');
    await page.waitForSelector('#result.stale');
    assert.match(await page.textContent('#stale'), /^The last good layout, not the text's: line 2: syntax error at ','/);
    assert.equal((await windowRects(page)).length, 2);
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 0);
    assert.equal(await page.textContent('#windows'), '');
    assert.equal(await page.$('#result.stale'), null);
    await context.close();
  });

  test('names the layout in the diagnostics, the downloads and the link, and says what it saved', async () => {
    const text = 'MONITOR 1 HSTACK ( WINDOW WINDOW 0 )\n';
    const { page, context } = await open(text);
    await page.fill('#layout-name', 'desk');
    await page.waitForFunction(() => document.querySelector('#report').textContent.startsWith('desk.stack:'));
    assert.equal(await page.textContent('#report'), checked(text, 'desk.stack'));
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    assert.equal(download.suggestedFilename(), 'desk.grid');
    assert.equal(await page.textContent('#notice'), 'desk.grid is downloaded.');
    await page.waitForURL((url) => url.hash === `${fragmentOf(text)}&name=desk`);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await page.inputValue('#layout-name'), 'desk');
    await context.close();
  });

  test('applies the monitor fields as they are typed, in the page\'s words where they are wrong', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK ( WINDOW WINDOW )');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    await page.fill('#monitor-1-width', '');
    await page.keyboard.type('1000');
    await page.waitForFunction(() => document.querySelector('#picture rect.window[data-group="2"]').getAttribute('width') === '500');
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Monitor 1'));
    assert.equal(await page.textContent('#status'), "Monitor 1's width must be a whole number of pixels from 1 to 1000000.");
    await page.keyboard.type('800');
    await page.fill('#monitor-1-x', '-800');
    await page.fill('#monitor-1-y', '0');
    await page.waitForURL((url) => url.hash.endsWith('&monitors=1%3D800x1080-800%2B0'));
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await page.inputValue('#monitor-1-x'), '-800');
    await context.close();
  });

  test('draws a light picture in a light colour scheme and a dark one in a dark scheme, every text to read on every window fill and on the monitor', async () => {
    // Eight windows: every colour the picture gives windows.
    const text = `MONITOR 1 HSTACK ( ${'WINDOW '.repeat(8)})\n`;
    for (const colorScheme of ['light', 'dark']) {
      const { page, context } = await openEditor(browser, address + fragmentOf(text), { colorScheme });
      await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 8);
      const drawn = await page.evaluate(() => {
        const style = (selector) => [...document.querySelectorAll(selector)].map((e) => getComputedStyle(e));
        return {
          texts: style('#picture svg text').map((s) => s.fill),
          windows: style('#picture rect.window').map((s) => ({ fill: s.fill, opacity: Number(s.fillOpacity) })),
          monitors: style('#picture rect.monitor').map((s) => s.fill),
          background: style('#picture rect.background').map((s) => s.fill),
        };
      });
      assert.equal(drawn.texts.length, 8 + 1, colorScheme);
      const monitor = channels(drawn.monitors[0]);
      // The picture takes the page's scheme: dark behind light text, or the reverse.
      const lighter = (a, b) => contrast(a, [0, 0, 0]) > contrast(b, [0, 0, 0]);
      for (const ink of drawn.texts) assert.equal(lighter(channels(ink), monitor), colorScheme === 'dark', `${colorScheme}: ${ink} on ${drawn.monitors[0]}`);
      assert.equal(lighter([128, 128, 128], channels(drawn.background[0])), colorScheme === 'dark', `${colorScheme}: the background ${drawn.background[0]}`);
      const fills = new Map([['the monitor', monitor]]);
      for (const { fill, opacity } of drawn.windows) fills.set(fill, over(channels(fill), opacity, monitor));
      assert.equal(fills.size, 1 + 8, colorScheme);
      for (const ink of drawn.texts) {
        for (const [name, under] of fills) {
          const ratio = contrast(channels(ink), under);
          assert.ok(ratio >= 4.5, `${colorScheme}: text in ${ink} on ${name} is ${ratio.toFixed(2)}:1`);
        }
      }
      // The window pointed at is marked in a colour that stands out from its fill.
      await page.hover('#picture rect.window[data-group="1"]', { force: true });
      await page.waitForSelector('#picture rect.window.marked');
      const mark = await page.$eval('#picture rect.window.marked', (r) => ({ stroke: getComputedStyle(r).stroke, fill: getComputedStyle(r).fill }));
      const markRatio = contrast(channels(mark.stroke), fills.get(mark.fill));
      assert.ok(markRatio >= 3, `${colorScheme}: the mark in ${mark.stroke} is ${markRatio.toFixed(2)}:1`);
      await context.close();
    }
  });

  test('on a phone, a window shows its number over its size, the number alone, or nothing, each inside the window', async () => {
    const text = 'MONITOR 1 HSTACK ( WINDOW 700! WINDOW 300! VSTACK ( WINDOW WINDOW 60! ) WINDOW 60! WINDOW 10! )\n';
    const { page, context } = await openEditor(browser, address + fragmentOf(text), { viewport: { width: 360, height: 740 } });
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 6);
    const shown = await page.evaluate(() => [...document.querySelectorAll('#picture rect.window')].map((rect) => {
      const group = rect.getAttribute('data-group');
      const seen = (/** @type {Element | null} */ e) => e !== null && getComputedStyle(e).display !== 'none' && getComputedStyle(e.parentElement ?? e).display !== 'none';
      const box = (/** @type {Element} */ e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
      const label = document.querySelector(`#picture text.label[data-group="${group}"]`);
      const lines = label ? [...label.querySelectorAll('tspan')].filter(seen).map((t) => ({ text: t.textContent, ...box(t) })) : [];
      return { group, window: box(rect), lines };
    }));
    const texts = Object.fromEntries(shown.map((w) => [w.group, w.lines.map((l) => l.text)]));
    // Shown at a phone's width, near 0.18 of their pixels: 700 and 850 wide take
    // both lines, 300 the number, 60 high or wide not even that.
    assert.deepEqual(texts, { 1: ['1', '700x1080'], 2: ['2'], 3: ['3', '850x1020'], 4: [], 5: [], 6: [] });
    for (const { group, window, lines } of shown) {
      for (const line of lines) {
        const inside = line.left >= window.left && line.right <= window.right && line.top >= window.top && line.bottom <= window.bottom;
        assert.ok(inside, `window ${group}: ${JSON.stringify(line)} in ${JSON.stringify(window)}`);
      }
      if (lines.length === 2) assert.ok(lines[0].bottom <= lines[1].top, `window ${group}: ${JSON.stringify(lines)}`);
    }
    await context.close();
  });

  test('keeps the captions of monitors set at one origin apart', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK ( WINDOW ) MONITOR 2 HSTACK ( WINDOW )\n');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    await page.fill('#monitor-2-x', '0');
    await page.fill('#monitor-2-y', '0');
    await page.waitForFunction(() => document.querySelector('#picture rect.monitor[data-monitor="2"]')?.getAttribute('x') === '0');
    const boxes = await page.$$eval('#picture svg text', (texts) => texts
      .filter((t) => t.textContent?.startsWith('Monitor '))
      .map((t) => {
        const box = /** @type {SVGTextElement} */ (t).getBBox();
        return { caption: t.textContent, left: box.x, top: box.y, right: box.x + box.width, bottom: box.y + box.height };
      }));
    assert.equal(boxes.length, 2);
    const [a, b] = boxes;
    const meet = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    assert.equal(meet, false, JSON.stringify(boxes));
    await context.close();
  });
});

describe('the editor never loses a layout', () => {
  test('draws the deepest description tessary accepts, and downloads the grid file tessary writes', async () => {
    const deepest = limitSeed('deepest-nesting');
    const { page, context } = await openEditor(browser, address, { permissions: ['clipboard-read', 'clipboard-write'] });
    await updated(page, () => paste(page, deepest));
    assert.match(await page.textContent('#status'), /^1 window drawn/);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    assert.ok(readFileSync(await download.path()).equals(converted(deepest)));
    await context.close();
  });

  test('survives the converter stopping mid-call: says so, keeps the last picture, and goes on in a fresh one', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK ( WINDOW WINDOW )');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    // Every long text the module hands out goes through the worker's decoder:
    // a decoder that throws stops the call inside the module, as a trap does.
    const [worker] = page.workers();
    await worker.evaluate(() => { TextDecoder.prototype.decode = () => { throw new RangeError('planted'); }; });
    // Each edit one change of the text, so that the stopped call is the only one.
    const addWindow = async () => {
      await page.click('.cm-content');
      await page.keyboard.press('Control+End');
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowLeft');
      await updated(page, () => page.keyboard.insertText(' WINDOW'));
    };
    await addWindow();
    assert.match(await page.textContent('#status'), /^The converter stopped on this description \(.*planted.*\) and was started afresh/);
    assert.match(await page.textContent('#stale'), /the converter stopped on this description/);
    assert.equal(await page.locator('#picture rect.window').count(), 2);
    await addWindow();
    const text = 'MONITOR 1 HSTACK ( WINDOW WINDOW WINDOW WINDOW )';
    assert.equal(await page.textContent('.cm-content'), text);
    assert.equal(await page.locator('#picture rect.window').count(), 4);
    assert.equal(await page.textContent('#stale'), '');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    assert.ok(readFileSync(await download.path()).equals(converted(text)));
    await context.close();
  });

  test('keeps a 5 MB paste out of the address, and says where it is kept', async () => {
    const text = `# ${'x'.repeat(5 * 1024 * 1024)}\nMONITOR 1 HSTACK ( WINDOW WINDOW )\n`;
    const { page, context } = await openEditor(browser, address, { permissions: ['clipboard-read', 'clipboard-write'] });
    await paste(page, text);
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    await page.waitForFunction(() => document.querySelector('#kept').textContent.startsWith('This description ('));
    assert.match(await page.textContent('#kept'), /^This description \(5242918 bytes\) is too large for the link; this browser keeps it/);
    assert.equal(new URL(page.url()).hash, '');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    assert.ok(readFileSync(await download.path()).equals(converted(text)));
    const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#download-description')]);
    assert.equal(readFileSync(await saved.path(), 'latin1'), text);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    const [reopened] = await Promise.all([page.waitForEvent('download'), page.click('#download-description')]);
    const back = readFileSync(await reopened.path(), 'latin1');
    assert.equal(back.length, text.length);
    assert.equal(back, text);
    await context.close();
  });

  test('never lets a link silently replace the description this browser kept', async () => {
    const kept = 'MONITOR 1 HSTACK ( WINDOW WINDOW WINDOW )\n';
    const linked = 'MONITOR 1 VSTACK ( WINDOW )\n';
    const { page, context } = await open(kept);
    await keptAs(page, kept);
    await page.goto(address + fragmentOf(linked));
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await page.textContent('.cm-content'), linked.trimEnd());
    assert.equal(await page.isVisible('#aside'), true);
    await page.click('#reopen-aside');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 3);
    assert.equal(await page.textContent('#notice'), 'The description kept before the link is open again.');
    await context.close();
  });

  test('opens the layout an earlier version kept in local storage, and moves it to this browser\'s store', async () => {
    const { page, context } = await open();
    // This browser's store holds a layout already: the one an earlier version
    // kept since is the newer.
    await page.waitForFunction(() => document.querySelector('#kept').textContent !== '');
    await page.evaluate(() => {
      localStorage.setItem('tessary.description', 'MONITOR 1 HSTACK ( WINDOW WINDOW )\n');
      localStorage.setItem('tessary.name', 'desk');
      localStorage.setItem('tessary.monitors', '1=800x1080-800+0');
      localStorage.setItem('tessary.aside.description', 'MONITOR 1 VSTACK ( WINDOW )\n');
    });
    for (let load = 0; load < 2; load++) {
      await page.goto(address);
      await page.waitForSelector('body[data-ready="true"]');
      assert.equal(await page.textContent('.cm-content'), 'MONITOR 1 HSTACK ( WINDOW WINDOW )');
      assert.equal(await page.inputValue('#layout-name'), 'desk');
      assert.equal(await page.inputValue('#monitor-1-x'), '-800');
      assert.equal(await page.evaluate(() => localStorage.length), 0);
    }
    await context.close();
  });

  test('of two saves, the one made while the other is written is the one kept', async () => {
    const large = `# ${'x'.repeat(300 * 1024)}\nMONITOR 1 HSTACK ( WINDOW WINDOW )\n`;
    const small = 'MONITOR 1 VSTACK ( WINDOW WINDOW WINDOW )\n';
    const { page, context } = await openEditor(browser, address, { permissions: ['clipboard-read', 'clipboard-write'] });
    await page.waitForFunction(() => document.querySelector('#kept').textContent !== '');
    // Holds the store, as a long write in another tab does, and records what the page says meanwhile.
    await page.evaluate(() => new Promise((resolve) => {
      new MutationObserver((records) => {
        const said = JSON.parse(sessionStorage.getItem('test.said') ?? '[]');
        said.push(...records.flatMap((r) => [...r.addedNodes].map((n) => n.textContent)));
        sessionStorage.setItem('test.said', JSON.stringify(said));
      }).observe(document.querySelector('#kept'), { childList: true });
      const open = indexedDB.open('tessary');
      open.onsuccess = () => {
        const store = open.result.transaction('layouts', 'readwrite').objectStore('layouts');
        const hold = () => { if (sessionStorage.getItem('test.released') === null) store.get('current').onsuccess = hold; };
        hold();
        resolve();
      };
    }));
    await paste(page, large);
    await page.waitForURL((url) => url.hash === '');  // its save has begun
    await replaceText(page, small);
    await page.waitForURL((url) => url.hash === `${fragmentOf(small)}&name=sidebar`);
    await page.evaluate(() => sessionStorage.setItem('test.released', 'yes'));
    await page.waitForFunction(() => JSON.parse(sessionStorage.getItem('test.said') ?? '[]').length === 2);
    const [first, second] = await page.evaluate(() => JSON.parse(sessionStorage.getItem('test.said')));
    assert.match(first, /^This description \(307238 bytes\) is too large for the link; this browser keeps it/);
    assert.equal(second, 'The description is kept in the link and in this browser.');
    await page.goto(address);
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await page.textContent('.cm-content'), small.trimEnd());
    await context.close();
  });

  test('says when this browser would not keep the description, and what holds it then', async () => {
    const { page, context } = await openEditor(browser, address, { permissions: ['clipboard-read', 'clipboard-write'] });
    await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', {
      get() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); },
    }));
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    for (const [text, said] of [
      [`# ${'x'.repeat(300 * 1024)}\nMONITOR 1 HSTACK ( WINDOW WINDOW )\n`,
        'This description (307238 bytes) is too large for the link and this browser would not keep it: download it to keep it.'],
      ['MONITOR 1 HSTACK ( WINDOW WINDOW )\n', 'This browser would not keep the description; the link holds it.'],
    ]) {
      await paste(page, text);
      await page.waitForFunction((t) => document.querySelector('#kept').textContent === t, said);
    }
    await context.close();
  });

  test('keeps the monitor panel to one row for 10^4 monitor clauses, and sets any of them', async () => {
    const text = limitSeed('most-monitor-clauses');
    const clauses = text.match(/MONITOR/g).length;
    const { page, context } = await open(text);
    await page.waitForFunction((n) => document.querySelectorAll('#picture rect.window').length === n, clauses);
    assert.equal(await page.$$eval('#monitors fieldset', (f) => f.length), 1);
    assert.equal(await page.$$eval('#monitor-choice option', (o) => o.length), clauses);
    await page.selectOption('#monitor-choice', '5000');
    await page.selectOption('#monitor-5000-preset', '3840x2160');
    await page.waitForFunction(() => document.querySelector('#picture rect.monitor[data-monitor="5000"]')?.getAttribute('width') === '3840');
    // The grid file's head is shown, and what it leaves out is counted.
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    const bytes = readFileSync(await download.path());
    assert.ok((await page.textContent('#grid')).length < bytes.length);
    assert.equal(await page.textContent('#grid-rest'), `… ${bytes.length} bytes in all: download the grid file for the rest.`);
    await context.close();
  });
});

describe('the editor keeps every layout', () => {
  // A text over the link's limit, told apart by its word.
  const large = (word) => `# ${word} ${'x'.repeat(300 * 1024)}\nMONITOR 1 HSTACK ( WINDOW WINDOW )\n`;
  const clipboard = { permissions: ['clipboard-read', 'clipboard-write'] };

  test('keeps a text the converter stops on, and what is typed after it, across a reload', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK ( WINDOW WINDOW )');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    const [worker] = page.workers();
    await worker.evaluate(() => { TextDecoder.prototype.decode = () => { throw new RangeError('planted'); }; });
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await updated(page, () => page.keyboard.insertText(' # stops'));
    assert.match(await page.textContent('#status'), /^The converter stopped/);
    const text = 'MONITOR 1 HSTACK ( WINDOW WINDOW ) # stops';
    await keptAs(page, text);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await page.textContent('.cm-content'), text);
    await context.close();
  });

  test('keeps each tab\'s own layout: a reload opens its own, a new tab offers the others', async () => {
    const { page: first, context } = await openEditor(browser, address, clipboard);
    await updated(first, () => paste(first, large('first')));
    await keptAs(first, large('first'));
    const second = await context.newPage();
    await second.goto(address);
    await second.waitForSelector('body[data-ready="true"]');
    await updated(second, () => paste(second, large('second')));
    await keptAs(second, large('second'));
    for (const [page, word] of [[first, 'first'], [second, 'second']]) {
      await page.reload();
      await page.waitForSelector('body[data-ready="true"]');
      assert.ok((await page.textContent('.cm-line')).startsWith(`# ${word} xxx`), word);
    }
    const third = await context.newPage();
    await third.goto(address);
    await third.waitForSelector('body[data-ready="true"]');
    assert.equal(await third.textContent('#offer'), '"Kept layouts" also opens what 2 other tabs kept.');
    const choices = await third.$$eval('#kept-layouts option', (options) => options.map((o) => o.textContent));
    assert.equal(choices.filter((c) => c.endsWith('(another tab)')).length, 2, choices.join('\n'));
    await context.close();
  });

  test('a tab opened from another, with a copy of its session, opens that one\'s layout and then keeps its own', async () => {
    const { page: first, context } = await openEditor(browser, address, clipboard);
    await updated(first, () => paste(first, large('first')));
    await keptAs(first, large('first'));
    const [copy] = await Promise.all([context.waitForEvent('page'), first.evaluate(() => { window.open(location.href); })]);
    await copy.waitForSelector('body[data-ready="true"]');
    assert.ok((await copy.textContent('.cm-line')).startsWith('# first xxx'));
    await updated(copy, () => paste(copy, large('copy')));
    await keptAs(copy, large('copy'));
    for (const [page, word] of [[first, 'first'], [copy, 'copy']]) {
      await page.reload();
      await page.waitForSelector('body[data-ready="true"]');
      assert.ok((await page.textContent('.cm-line')).startsWith(`# ${word} xxx`), word);
    }
    await context.close();
  });

  test('the kept layouts are the last 12, the copies set aside forgotten before another tab\'s own', async () => {
    const { page: other, context } = await openEditor(browser, address + fragmentOf('MONITOR 1 VSTACK ( WINDOW WINDOW )'));
    await keptAs(other, 'MONITOR 1 VSTACK ( WINDOW WINDOW )');
    const page = await context.newPage();
    await page.goto(address + fragmentOf('MONITOR 1 HSTACK ( WINDOW )'));
    await page.waitForSelector('body[data-ready="true"]');
    for (let i = 0; i < 14; i++) {
      await page.selectOption('#examples', i % 2 === 0 ? 'sidebar' : 'grid-2x2');
      await page.waitForFunction((n) => document.querySelector('#notice').textContent.startsWith(`The example ${n} is open.`), i % 2 === 0 ? 'sidebar' : 'grid-2x2');
    }
    await keptAs(page, readFileSync(path.join(root, 'examples', 'grid-2x2.stack'), 'utf8'));
    await page.waitForFunction(() => [...document.querySelectorAll('#kept-layouts option')].some((o) => o.textContent.endsWith('(this tab)')));
    assert.equal(await page.locator('#kept-layouts option').count(), 13);
    const kinds = await page.$$eval('#kept-layouts option', (options) => options.slice(1).map((o) => /\(([a-z ]+)\)$/.exec(o.textContent)[1]));
    assert.deepEqual(kinds.filter((k) => k !== 'set aside').sort(), ['another tab', 'this tab']);
    await other.reload();
    await other.waitForSelector('body[data-ready="true"]');
    assert.equal(await other.textContent('.cm-content'), 'MONITOR 1 VSTACK ( WINDOW WINDOW )');
    await context.close();
  });

  test('an example opens as one undo step, and the text it replaced stays in the kept layouts', async () => {
    const mine = 'MONITOR 1 HSTACK ( WINDOW 2 WINDOW )  # mine';
    const { page, context } = await open(mine);
    await page.selectOption('#examples', 'two-monitors');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 5);
    assert.equal(await page.textContent('#notice'),
      'The example two-monitors is open. Ctrl+Z brings the text before back, and "Kept layouts" holds a copy of it.');
    await page.click('.cm-content');
    await updated(page, () => page.keyboard.press('Control+z'));
    assert.equal(await page.textContent('.cm-content'), mine);
    // Undone or not, the copy stays: it opens again after a reload.
    await page.keyboard.press('Control+y');
    await keptAs(page, readFileSync(path.join(root, 'examples', 'two-monitors.stack'), 'utf8'));
    await page.goto(address);
    await page.waitForSelector('body[data-ready="true"]');
    const aside = await page.$$eval('#kept-layouts option', (options) => options.filter((o) => o.textContent.endsWith('(set aside)')).map((o) => o.value));
    assert.equal(aside.length, 1);
    await updated(page, () => page.selectOption('#kept-layouts', aside[0]));
    assert.equal(await page.textContent('.cm-content'), mine);
    await context.close();
  });

  test('Copy link copies the text as it is now, and no link for a text too large for one', async () => {
    const { page, context } = await openEditor(browser, address + fragmentOf('MONITOR 1 HSTACK ( WINDOW )'), clipboard);
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.insertText('WINDOW ');
    await page.click('#share');
    await page.waitForFunction(() => document.querySelector('#notice').textContent === 'The link is copied.');
    const copied = new URL(await page.evaluate(() => navigator.clipboard.readText()));
    assert.equal(copied.hash, fragmentOf('MONITOR 1 HSTACK ( WINDOW WINDOW )'));
    await paste(page, large('shared'));
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await page.click('#share');
    await page.waitForSelector('#notice.failed');
    assert.equal(await page.textContent('#notice'), `No link is copied: this description (${Buffer.byteLength(large('shared'))} bytes) is too large for a link. "Download description" saves it to share.`);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'before');
    await context.close();
  });

  test('a grid file of a text with an error is taken only once the user confirms', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK ( WINDOW ');
    await page.waitForSelector('#status.refused');
    const downloads = [];
    page.on('download', (download) => downloads.push(download));
    const asked = [];
    page.once('dialog', (dialog) => { asked.push(dialog.message()); dialog.dismiss(); });
    await page.click('#download');
    await page.waitForSelector('#notice.failed');
    assert.deepEqual(asked, ['The description has an error: its grid file holds no windows at all. Download it all the same?']);
    assert.equal(await page.textContent('#notice'), 'Nothing is downloaded: the description has an error to fix first.');
    page.once('dialog', (dialog) => dialog.accept());
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    assert.ok(readFileSync(await download.path()).equals(converted('MONITOR 1 HSTACK ( WINDOW ') ?? readFileSync(await download.path())));
    assert.equal(downloads.length, 1);
    await context.close();
  });
});

describe('the editor edits from the picture', () => {
  const text = () => page$.textContent('.cm-content');
  let page$;

  // The text once the page has taken it in, and the grid file it downloads, which must be tessary's.
  async function gridMatches(page) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    const description = (await page.evaluate(() => [...document.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\n')));
    assert.ok(readFileSync(await download.path()).equals(converted(description)), `the grid file of ${description}`);
  }

  // The screen point of a point of the picture, in its monitors' pixels.
  const onScreen = (page, x, y) => page.$eval('#picture svg', (svg, [px, py]) => {
    const p = new DOMPoint(px, py).matrixTransform(svg.getScreenCTM());
    return { x: p.x, y: p.y };
  }, [x, y]);

  async function drag(page, from, to) {
    const start = await onScreen(page, ...from);
    const end = await onScreen(page, ...to);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move((start.x + end.x) / 2, (start.y + end.y) / 2, { steps: 3 });
    await page.mouse.move(end.x, end.y, { steps: 3 });
    const shown = await page.textContent('#readout');
    await updated(page, () => page.mouse.up());
    return shown;
  }

  const width = (page, group) => page.getAttribute(`#picture rect.window[data-group="${group}"]`, 'width');

  test('drags the edge between two relative and between two fixed elements, each drag one undo step', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK (\n  WINDOW 3  # left\n  VSTACK 3 ( WINDOW 40! WINDOW )\n)');
    page$ = page;
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 3);
    // The edge between the two halves, from 960 to 640 pixels: a third of the monitor.
    assert.equal(await drag(page, [960, 500], [640, 500]), '1/3 · 640 | 1280 px');
    assert.equal(await text(), 'MONITOR 1 HSTACK (  WINDOW 1  # left  VSTACK 2 ( WINDOW 40! WINDOW ))');
    await page.waitForFunction(() => document.querySelector('#picture rect.window[data-group="1"]').getAttribute('width') === '640');
    await gridMatches(page);
    // The fixed window's lower edge, from 40 to 100 pixels.
    assert.equal(await drag(page, [1200, 40], [1200, 100]), '100 | 980 px');
    assert.equal(await text(), 'MONITOR 1 HSTACK (  WINDOW 1  # left  VSTACK 2 ( WINDOW 100! WINDOW ))');
    await gridMatches(page);
    // From the keyboard: Shift and an arrow move the selected window's edge by 10 pixels, up as well as down.
    await page.click('#picture rect.window[data-group="2"]', { force: true, position: { x: 50, y: 10 } });
    await page.waitForSelector('#picture rect.window.selected[data-group="2"]');
    await page.focus('#picture');
    await updated(page, () => page.keyboard.press('Shift+ArrowDown'));
    assert.equal(await text(), 'MONITOR 1 HSTACK (  WINDOW 1  # left  VSTACK 2 ( WINDOW 110! WINDOW ))');
    await updated(page, () => page.keyboard.press('Shift+ArrowUp'));
    await updated(page, () => page.keyboard.press('Shift+ArrowUp'));
    assert.equal(await text(), 'MONITOR 1 HSTACK (  WINDOW 1  # left  VSTACK 2 ( WINDOW 90! WINDOW ))');
    // Ctrl+Z in the picture undoes as it does in the text.
    await updated(page, () => page.keyboard.press('Control+z'));
    await updated(page, () => page.keyboard.press('Control+z'));
    await page.click('.cm-content');
    for (const expected of ['MONITOR 1 HSTACK (  WINDOW 1  # left  VSTACK 2 ( WINDOW 100! WINDOW ))',
      'MONITOR 1 HSTACK (  WINDOW 1  # left  VSTACK 2 ( WINDOW 40! WINDOW ))', 'MONITOR 1 HSTACK (  WINDOW 3  # left  VSTACK 3 ( WINDOW 40! WINDOW ))']) {
      await updated(page, () => page.keyboard.press('Control+z'));
      assert.equal(await text(), expected);
    }
    await gridMatches(page);
    await context.close();
  });

  test('a press selects and edits nothing; a drag moves the windows live, and Escape puts them back', async () => {
    const start = 'MONITOR 1 HSTACK ( WINDOW WINDOW )';
    const { page, context } = await open(start);
    page$ = page;
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    // A click 2 pixels beside the edge, and a press that wobbles by 2 screen pixels.
    const edge = await onScreen(page, 960, 500);
    await page.mouse.click(edge.x - 2, edge.y);
    await page.waitForSelector('#picture rect.window.selected[data-group="1"]');
    await page.mouse.move(edge.x + 2, edge.y);
    await page.waitForFunction(() => /** @type {HTMLElement} */ (document.querySelector('#picture')).dataset.resize === 'x');
    assert.equal(await page.$eval('#picture rect.window[data-group="2"]', (r) => getComputedStyle(r).cursor), 'col-resize');
    await page.mouse.down();
    await page.mouse.move(edge.x + 4, edge.y + 1);
    await page.mouse.up();
    await page.waitForSelector('#picture rect.window.selected[data-group="2"]');
    assert.equal(await text(), start);
    // While dragging, both windows take the sizes the readout gives; Escape leaves all as it was.
    const to = await onScreen(page, 1500, 500);
    await page.mouse.move(edge.x, edge.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 4 });
    await page.waitForFunction(() => document.querySelector('#readout').textContent !== '');
    const said = await page.textContent('#readout');
    const [first, second] = said.replace(/^.* · /, '').replace(' px', '').split(' | ').map(Number);
    const near = (a, b) => Math.abs(Number(a) - b) < 0.01;
    assert.ok(near(await width(page, 1), first) && near(await width(page, 2), second), said);
    assert.ok(near(await page.getAttribute('#picture rect.window[data-group="2"]', 'x'), first), said);
    await page.keyboard.press('Escape');
    await page.mouse.up();
    assert.equal(await page.textContent('#readout'), '');
    assert.equal(await width(page, 1), '960');
    assert.equal(await text(), start);
    // The drop writes what the readout said, to the pixel.
    assert.equal(await drag(page, [960, 500], [1500, 500]), said);
    await page.waitForFunction((w) => Math.abs(Number(document.querySelector('#picture rect.window[data-group="1"]').getAttribute('width')) - w) < 0.01, first);
    await gridMatches(page);
    await context.close();
  });

  test('snaps to the simplest fraction of the free room, or not with Alt; Shift writes pixels; keys step exactly', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK ( WINDOW 300! WINDOW WINDOW )');
    page$ = page;
    await page.setViewportSize({ width: 1400, height: 1000 });
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 3);
    // The free room is 1620 pixels: a third of it ends at 300 + 540; a pointer 3 pixels off still gets there.
    /** @type {Array<[number, string, RegExp, (size: string) => string]>} */
    const cases = [
      [843, '', /^1\/3 · 540 \| 1080 px$/, () => 'MONITOR 1 HSTACK ( WINDOW 300! WINDOW WINDOW 2 )'],
      [300 + 1620 * 3 / 4 - 4, '', /^3\/4 · 1215 \| 405 px$/, () => 'MONITOR 1 HSTACK ( WINDOW 300! WINDOW 3 WINDOW )'],
      [843, 'Shift', /^(\d+) \| \d+ px$/, (size) => `MONITOR 1 HSTACK ( WINDOW 300! WINDOW ${size}! WINDOW )`],
      [843, 'Alt', /^(\d+) \| \d+ px$/, (size) => {
        const common = (a, b) => (b === 0 ? a : common(b, a % b));
        const g = common(Number(size), 1620);
        return `MONITOR 1 HSTACK ( WINDOW 300! WINDOW ${Number(size) / g} WINDOW ${(1620 - Number(size)) / g} )`;
      }],
    ];
    let size = '';
    for (const [x, key, readout, expected] of cases) {
      if (await text() !== 'MONITOR 1 HSTACK ( WINDOW 300! WINDOW WINDOW )') {
        await page.click('.cm-content');
        await page.keyboard.press('Control+A');
        await updated(page, () => page.keyboard.insertText('MONITOR 1 HSTACK ( WINDOW 300! WINDOW WINDOW )'));
      }
      if (key) await page.keyboard.down(key);
      const said = await drag(page, [1110, 500], [x, 500]);
      if (key) await page.keyboard.up(key);
      assert.match(said, readout, `${key} ${x}`);
      size = readout.exec(said)[1] ?? '';
      assert.equal(await text(), expected(size));
      assert.ok(Math.abs(Number(size || 540) - 543) <= 3, said);
    }
    await gridMatches(page);
    // Shift+arrow: 10 pixels exactly, again and again, on weights; Alt+Shift+arrow: 1 pixel.
    await page.click('#picture rect.window[data-group="2"]', { force: true });
    await page.waitForSelector('#picture rect.window.selected[data-group="2"]');
    await page.focus('#picture');
    /** @type {Array<[string, number]>} */
    const steps = [['Shift+ArrowRight', 10], ['Shift+ArrowRight', 20], ['Alt+Shift+ArrowRight', 21], ['Alt+Shift+ArrowLeft', 20]];
    for (const [keys, step] of steps) {
      await updated(page, () => page.keyboard.press(keys));
      assert.equal(await width(page, 2), String(Number(size) + step), keys);
    }
    await gridMatches(page);
    await context.close();
  });

  test('selects, splits into N, merges, deletes and adds with the pointer and the keys, each one undo step', async () => {
    const start = 'MONITOR 1 HSTACK (\n  WINDOW 2  # main\n  WINDOW\n)';
    const { page, context } = await open(start);
    page$ = page;
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    // A click selects the window and moves the cursor to its element.
    await page.click('#picture rect.window[data-group="2"]', { force: true });
    await page.waitForSelector('#picture rect.window.selected[data-group="2"]');
    // Split one above the other, by the button; the first new window is selected.
    await updated(page, () => page.click('#split-v'));
    assert.equal(await text(), 'MONITOR 1 HSTACK (  WINDOW 2  # main  VSTACK ( WINDOW WINDOW ))');
    await page.waitForSelector('#picture rect.window.selected[data-group="2"]');
    await gridMatches(page);
    // The arrows move the selection; 3 then H splits into three side by side; all from the keyboard.
    await page.focus('#picture');
    await page.keyboard.press('ArrowLeft');
    await page.waitForSelector('#picture rect.window.selected[data-group="1"]');
    await page.keyboard.press('3');
    await updated(page, () => page.keyboard.press('h'));
    assert.equal(await text(), 'MONITOR 1 HSTACK (  HSTACK 2 ( WINDOW WINDOW WINDOW )  # main  VSTACK ( WINDOW WINDOW ))');
    await page.waitForSelector('#picture rect.window.selected[data-group="1"]');
    await gridMatches(page);
    await page.focus('#picture');
    // J merges the selected window into its neighbour, which stays selected.
    await updated(page, () => page.keyboard.press('j'));
    assert.equal(await text(), 'MONITOR 1 HSTACK (  HSTACK 2 ( WINDOW 2 WINDOW )  # main  VSTACK ( WINDOW WINDOW ))');
    await page.waitForSelector('#picture rect.window.selected[data-group="1"]');
    // Delete half of a split: the other half takes the stack's place, and is selected.
    await page.keyboard.press('ArrowRight');
    await page.waitForSelector('#picture rect.window.selected[data-group="2"]');
    await updated(page, () => page.keyboard.press('Delete'));
    assert.equal(await text(), 'MONITOR 1 HSTACK (  WINDOW 2  # main  VSTACK ( WINDOW WINDOW ))');
    await page.waitForSelector('#picture rect.window.selected[data-group="1"]');
    await gridMatches(page);
    await page.focus('#picture');
    // Keys with Ctrl are the browser's; M adds a monitor.
    for (const key of ['Control+v', 'Control+h', 'Control+m', 'Shift+H']) await page.keyboard.press(key);
    await updated(page, () => page.keyboard.press('m'));
    assert.equal(await text(), 'MONITOR 1 HSTACK (  WINDOW 2  # main  VSTACK ( WINDOW WINDOW ))MONITOR 2 HSTACK ( WINDOW )');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 4);
    await gridMatches(page);
    // Each gesture is one undo step: they bring the first text back.
    await page.click('.cm-content');
    for (const expected of [
      'MONITOR 1 HSTACK (  WINDOW 2  # main  VSTACK ( WINDOW WINDOW ))',
      'MONITOR 1 HSTACK (  HSTACK 2 ( WINDOW 2 WINDOW )  # main  VSTACK ( WINDOW WINDOW ))',
      'MONITOR 1 HSTACK (  HSTACK 2 ( WINDOW WINDOW WINDOW )  # main  VSTACK ( WINDOW WINDOW ))',
      'MONITOR 1 HSTACK (  WINDOW 2  # main  VSTACK ( WINDOW WINDOW ))',
      start.replace(/\n/g, ''),
    ]) {
      await updated(page, () => page.keyboard.press('Control+z'));
      assert.equal(await text(), expected);
    }
    await gridMatches(page);
    await context.close();
  });

  test('keys are taken in order while the module works, none while the text has an error, and Format is its own undo step', async () => {
    // Near 10^4 windows: every change takes the module a while.
    const many = `MONITOR 1 VSTACK ( WINDOW 40! HSTACK ( ${'WINDOW '.repeat(9000)}) )`;
    const { page, context } = await open(many);
    page$ = page;
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 9001, null, { timeout: 60_000 });
    await page.click('#picture rect.window[data-group="1"]', { force: true, position: { x: 100, y: 10 } });
    await page.waitForSelector('#picture rect.window.selected[data-group="1"]');
    await page.focus('#picture');
    for (let i = 0; i < 10; i++) await page.keyboard.press('Shift+ArrowDown');
    await page.keyboard.press('h');
    await page.keyboard.press('h');
    const done = 'MONITOR 1 VSTACK ( HSTACK 140! ( HSTACK ( WINDOW WINDOW ) WINDOW ) HSTACK ( WINDOW WINDOW';
    await page.waitForFunction((t) => document.querySelector('.cm-content').textContent.startsWith(t)
      && document.querySelectorAll('#picture rect.window').length === 9003, done, { timeout: 120_000 });
    await context.close();

    const broken = await open('MONITOR 1 HSTACK ( WINDOW WINDOW )');
    await broken.page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    await broken.page.click('.cm-content');
    await broken.page.keyboard.press('Control+End');
    await updated(broken.page, () => broken.page.keyboard.insertText(' ('));
    await broken.page.focus('#picture');
    await broken.page.keyboard.press('m');
    await broken.page.waitForSelector('#notice.failed');
    assert.match(await broken.page.textContent('#notice'), /^The description has an error/);
    assert.equal(await broken.page.textContent('.cm-content'), 'MONITOR 1 HSTACK ( WINDOW WINDOW ) (');
    // Format at once after typing: Ctrl+Z takes back the formatting only.
    await broken.page.click('.cm-content');
    await broken.page.keyboard.press('Backspace');
    await broken.page.keyboard.press('Backspace');
    await broken.page.keyboard.press('ArrowLeft');
    await broken.page.keyboard.type('WINDOW   ');
    await broken.page.click('#format');
    await broken.page.waitForFunction(() => document.querySelector('#notice').textContent === 'The description is formatted.');
    await broken.page.click('.cm-content');
    await broken.page.keyboard.press('Control+z');
    assert.equal(await broken.page.textContent('.cm-content'), 'MONITOR 1 HSTACK ( WINDOW WINDOW WINDOW   )');
    await broken.context.close();
  });

  test('a result overtaken by newer typing is never shown', async () => {
    const { page, context } = await open('MONITOR 1 HSTACK ( WINDOW WINDOW )');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 2);
    // Every status the page shows is recorded; the worker's answers are held until released.
    await page.evaluate(() => {
      const recorded = /** @type {any} */ (window);
      recorded.said = [];
      new MutationObserver(() => recorded.said.push(document.querySelector('#status')?.textContent))
        .observe(/** @type {Element} */ (document.querySelector('#status')), { childList: true, characterData: true, subtree: true });
    });
    const [worker] = page.workers();
    await worker.evaluate(() => {
      const scope = /** @type {any} */ (self);
      const post = scope.postMessage.bind(scope);
      /** @type {unknown[][]} */
      const held = [];
      scope.postMessage = (/** @type {unknown[]} */ ...args) => { if (scope.holding) held.push(args); else post(...args); };
      scope.release = () => { scope.holding = false; for (const args of held.splice(0)) post(...args); };
      scope.holding = true;
    });
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.insertText(' WINDOW');
    await page.keyboard.insertText(' WINDOW');
    await updated(page, () => worker.evaluate(() => /** @type {any} */ (self).release()));
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 4);
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).said.filter((/** @type {string} */ s) => s.includes('3 windows'))), []);
    await context.close();
  });
});

describe('the editor as one file', () => {
  test('opens from disk, with no server, and downloads what tessary writes', async () => {
    const context = await browser.newContext({ acceptDownloads: true });
    const page = await context.newPage();
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
    await page.goto(`file://${path.join(site, 'tessary-editor.html')}`);
    await page.waitForSelector('body[data-ready="true"]');
    const text = 'MONITOR 1 HSTACK ( WINDOW 300! VSTACK ( WINDOW WINDOW 2 ) )';
    await replaceText(page, text);
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 3);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    assert.ok(readFileSync(await download.path()).equals(converted(text)));
    // Chromium gives a page opened from disk a store of its own that lasts across loads.
    await keptAs(page, text);
    assert.equal(await page.textContent('#kept'), 'The description is kept in the link and in this browser.');
    await page.goto(`file://${path.join(site, 'tessary-editor.html')}`);
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await page.textContent('.cm-content'), text);
    await page.selectOption('#examples', 'two-monitors');
    await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 5);
    assert.deepEqual(requests.filter((url) => !url.startsWith('file:') && !url.startsWith('blob:')), []);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

for (const [what, file] of [['site', path.join(site, 'index.html')], ['page as one file', path.join(site, 'tessary-editor.html')], ['converter', tessary], ['preview', preview]]) {
  if (!existsSync(file)) throw new Error(`the ${what} is missing (${file}): run scripts/test and scripts/web first`);
}
