// Takes the README's picture of the editor: node tools/screenshot.mjs SITE OUTPUT.png
import { launch, openEditor } from './browser.mjs';
import { serve } from './serve.mjs';

const [site, output] = process.argv.slice(2);
const { server, url } = await serve(site);
const browser = await launch();
try {
  const { page } = await openEditor(browser, url, { viewport: { width: 1400, height: 1000 } });
  await page.selectOption('#examples', 'two-monitors');
  await page.waitForFunction(() => document.querySelectorAll('#picture rect.window').length === 5);
  // A mistake shown beside the last good picture.
  await page.click('.cm-content');
  await page.keyboard.press('Control+End');
  await page.keyboard.type('MONITOR 3 HSTACK ( WINDWO )');
  await page.waitForSelector('.cm-lintRange-error');
  await page.hover('#picture rect.window[data-group="1"]', { force: true });
  await page.screenshot({ path: output, fullPage: true });
} finally {
  await browser.close();
  server.close();
}
