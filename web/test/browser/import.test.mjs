// A grid file opened in the editor, chosen or dropped: its description, as
// tessary-preview --import writes it, takes the place of the text in one undo
// step, or the page says why there is none. Needs the built site (scripts/web)
// and the programs (build/tessary, build/tessary-preview).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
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

before(async () => {
  ({ server, url: address } = await serve(site));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The grid file tessary writes for a description, and what tessary-preview --import makes of it.
function converted(text, name) {
  const folder = mkdtempSync(path.join(tmpdir(), 'tessary-web-'));
  writeFileSync(path.join(folder, 'in.stack'), text);
  spawnSync(tessary, ['in.stack', name], { cwd: folder, stdio: 'ignore' });
  const imported = spawnSync(preview, ['--import', name], { cwd: folder, encoding: 'utf8' });
  return { grid: readFileSync(path.join(folder, name)), imported: imported.stdout };
}

const lines = (page) => page.evaluate(() => [...document.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\n'));
const notice = (page, pattern) => page.waitForFunction((source) =>
  new RegExp(source).test(document.querySelector('#notice')?.textContent ?? ''), pattern.source);

test('a grid file chosen or dropped becomes its description, one undo step', async () => {
  const start = 'MONITOR 1 HSTACK ( WINDOW )';
  const { page, context } = await openEditor(browser, `${address}#layout=${Buffer.from(start).toString('base64url')}`);
  const sidebar = converted('MONITOR 1 HSTACK ( WINDOW 300! VSTACK ( WINDOW WINDOW 200! ) )\n', 'sidebar.grid');

  await page.setInputFiles('#open-grid', { name: 'sidebar.grid', mimeType: 'text/plain', buffer: sidebar.grid });
  await notice(page, /The description of sidebar\.grid is in the editor\./);
  assert.equal(await lines(page), sidebar.imported);
  assert.equal(await page.inputValue('#layout-name'), 'sidebar');
  await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 3);
  // The grid file downloaded is the one imported.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assert.ok(readFileSync(await download.path()).equals(sidebar.grid));

  await page.click('.cm-content');
  await page.keyboard.press('Control+Z');
  assert.equal(await lines(page), start);

  // Dropped onto the text, a grid file is imported too.
  const columns = converted('MONITOR 2 VSTACK ( WINDOW 3 HSTACK ( WINDOW WINDOW 40! ) )\n', 'columns.grid');
  await page.evaluate((text) => {
    const dropped = new DataTransfer();
    dropped.items.add(new File([text], 'columns.grid'));
    document.querySelector('.cm-content')
      .dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
  }, columns.grid.toString('latin1'));
  await notice(page, /The description of columns\.grid is in the editor\./);
  assert.equal(await lines(page), columns.imported);
  await context.close();
});

test('a grid file that no description gives is said, and the text stays', async () => {
  const start = 'MONITOR 1 HSTACK ( WINDOW )';
  const { page, context } = await openEditor(browser, `${address}#layout=${Buffer.from(start).toString('base64url')}`);
  const keys = (right) => ['Top = [Monitor1Top]', `Right = ${right}`, 'Bottom = [Monitor1Bottom]', 'Left = [Monitor1Left]'];
  const group = (n, right) => [`[${n}]`, ...keys(right).map((k) => `Trigger${k}`), ...keys(right).map((k) => `Grid${k}`)];
  const overlap = ['[Groups]', 'NumberOfGroups = 2', ...group(1, '[Monitor1Left] + [Monitor1Width] / 2'),
    ...group(2, '[Monitor1Right]'), ''].join('\n');
  await page.setInputFiles('#open-grid', { name: 'overlap.grid', mimeType: 'text/plain', buffer: Buffer.from(overlap) });
  await notice(page, /overlap\.grid cannot be imported\. overlap\.grid:12:1: error: group 2 cannot be imported: it overlaps group 1/);
  assert.equal(await lines(page), start);
  await context.close();
});
