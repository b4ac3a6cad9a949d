// The menu of kept layouts: every tab's latest and the ones set aside before
// a text was replaced, the latest first; choosing one opens it again.
import { byId } from './dom.js';
import { keptLayouts } from './persistence.js';

/** @typedef {Awaited<ReturnType<typeof keptLayouts>>[number]} KeptEntry */

/**
 * What a kept layout is called in the menu.
 * @param {KeptEntry} entry
 */
function label(entry) {
  const when = new Date(entry.time).toLocaleString(undefined, { dateStyle: 'short', timeStyle: 'short' });
  return `${entry.name || 'layout'}, ${when}, ${entry.bytes} bytes (${entry.kind})`;
}

/** Fills the menu anew from what this browser keeps, unless it is in use. */
export async function showKeptLayouts() {
  const menu = /** @type {HTMLSelectElement} */ (byId('kept-layouts'));
  if (document.activeElement === menu) return;
  const entries = await keptLayouts();
  const options = entries.map((entry) => new Option(label(entry), entry.record));
  menu.replaceChildren(new Option(entries.length === 0 ? 'No kept layouts yet' : 'Reopen a kept layout…', ''), ...options);
}

/**
 * Listens to the menu: choosing a layout hands its record to open.
 * @param {(record: string) => Promise<void>} open
 */
export function listenToKeptLayouts(open) {
  const menu = /** @type {HTMLSelectElement} */ (byId('kept-layouts'));
  menu.addEventListener('change', async () => {
    const record = menu.value;
    menu.value = '';
    if (record !== '') await open(record);
  });
}
