// Keeping the layout: in the address, to share, while it fits there, and in
// this browser (layout-store.js), with its name and monitors, at any size.
// Each tab keeps its own layout, so that tabs never write over each other's
// work, and the latest one kept by any tab is the one a new tab opens. A short
// list of kept layouts, every tab's and the ones set aside before a text
// was replaced, can be opened again.
import { forgetLayouts, listedLayouts, readLayout, writeLayout } from './layout-store.js';
import { fragmentOf, linkLimit, linkedLayout } from './link.js';

/**
 * @typedef {import('./layout-store.js').KeptLayout} KeptLayout
 * @typedef {import('./layout-store.js').ListedLayout} ListedLayout
 */

// Where earlier versions of the page kept the layout, in local storage. The
// one set aside there was offered on the load that set it aside only.
const earlierKeys = { text: 'tessary.description', name: 'tessary.name', monitors: 'tessary.monitors' };
const earlierAsideKeys = ['tessary.aside.description', 'tessary.aside.name', 'tessary.aside.monitors'];

// How many kept layouts the list holds; the oldest beyond it are forgotten.
const listLength = 12;

const tabKey = 'tessary.tab';
const madeName = () => `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;

/**
 * This tab's name, kept in its session storage so that a reload finds the
 * tab's own layout; a tab that may not use session storage gets a new one.
 */
const tab = (() => {
  const made = madeName();
  try {
    const known = sessionStorage.getItem(tabKey);
    if (known !== null) return { id: known, reloaded: true };
    sessionStorage.setItem(tabKey, made);
  } catch {
    // session storage this page may not use
  }
  return { id: made, reloaded: false };
})();

/** Whether this tab is new, not reloaded: it then offers the layouts other tabs kept. */
export const newTab = !tab.reloaded;

/** The record of this tab's own layout. */
let tabRecord = `tab:${tab.id}`;

/**
 * Whether this tab holds its name alone: a tab duplicated, or opened from
 * another, starts with a copy of its session storage, and so of its name.
 * The name is held as long as the tab lives; a browser without locks lets
 * every tab hold its own.
 * @param {string} id
 * @returns {Promise<boolean>}
 */
function heldAlone(id) {
  if (!navigator.locks) return Promise.resolve(true);
  return new Promise((resolve) => {
    navigator.locks.request(`tessary.tab.${id}`, { ifAvailable: true }, (lock) => {
      resolve(lock !== null);
      return lock === null ? undefined : new Promise(() => {});
    }).catch(() => resolve(true));
  });
}

/**
 * Makes sure this tab keeps to a record no other open tab writes: a copy of
 * another tab opens what that one kept, then keeps its own under a new name.
 */
async function claimTab() {
  if (await heldAlone(tab.id)) return;
  tab.id = madeName();
  tabRecord = `tab:${tab.id}`;
  try {
    sessionStorage.setItem(tabKey, tab.id);
  } catch {
    // session storage this page may not use
  }
  await heldAlone(tab.id);
}

/**
 * The layout an earlier version of the page kept, moved to IndexedDB and
 * removed from local storage once it is there; null when there is none. It is
 * the latest one kept: this version never writes to local storage.
 * @returns {Promise<KeptLayout | null>}
 */
async function moveEarlierLayout() {
  try {
    const text = localStorage.getItem(earlierKeys.text);
    if (text === null) return null;
    const layout = { text, name: localStorage.getItem(earlierKeys.name) ?? '', monitors: localStorage.getItem(earlierKeys.monitors) ?? '' };
    if ((await writeLayout('current', layout)) && (await writeLayout(tabRecord, layout, { listed: true }))) {
      for (const key of [...Object.values(earlierKeys), ...earlierAsideKeys]) localStorage.removeItem(key);
    }
    return layout;
  } catch {
    return null;  // local storage this page may not use
  }
}

/**
 * Forgets the oldest listed layouts beyond the list's length: the copies set
 * aside first, then the layouts of tabs, never this tab's own, as another tab
 * left open may come back to its own.
 */
async function forgetOldest() {
  const listed = await listedLayouts();
  const oldestFirst = listed.filter((entry) => entry.record !== tabRecord).reverse();
  const candidates = [...oldestFirst.filter((entry) => !entry.record.startsWith('tab:')), ...oldestFirst.filter((entry) => entry.record.startsWith('tab:'))];
  const beyond = candidates.slice(0, Math.max(0, listed.length - listLength));
  if (beyond.length > 0) await forgetLayouts(beyond.map((entry) => entry.record));
}

/**
 * Keeps the layout, and says where it is kept. The address changes at once;
 * the answer comes once this browser has written the layout or refused it.
 * Calls answer in the order they are made, and the last one's layout is the
 * one kept.
 * @param {KeptLayout} layout
 * @returns {Promise<string>}
 */
export async function remember(layout) {
  const fragment = fragmentOf(layout.text, layout.name, layout.monitors);
  const inLink = fragment.length <= linkLimit;
  // Too large for the address: the bare address then opens what this browser keeps.
  window.history.replaceState(null, '', inLink ? fragment : location.pathname + location.search);
  const kept = await writeLayout(tabRecord, layout, { listed: true });
  if (kept) {
    await writeLayout('current', layout);
    await forgetOldest();
  }
  if (inLink && kept) return 'The description is kept in the link and in this browser.';
  if (inLink) return 'This browser would not keep the description; the link holds it.';
  const size = `${new TextEncoder().encode(layout.text).length} bytes`;
  if (kept) return `This description (${size}) is too large for the link; this browser keeps it, and "Download description" saves it to share.`;
  return `This description (${size}) is too large for the link and this browser would not keep it: download it to keep it.`;
}

/**
 * Keeps a copy of a layout in the list, before the text is replaced.
 * @param {KeptLayout} layout
 * @returns {Promise<boolean>} whether this browser kept it
 */
export async function setAside(layout) {
  const kept = await writeLayout(`aside:${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 6)}`, layout, { listed: true });
  if (kept) await forgetOldest();
  return kept;
}

/**
 * The layout to start with: the address's, else this tab's own on a reload,
 * else the latest kept, else null. A link that opens a description other than
 * the one kept sets the kept one aside, where layoutAside finds it.
 * @returns {Promise<{ layout: KeptLayout | null, setAside: boolean }>}
 */
export async function startingLayout() {
  const own = tab.reloaded ? await readLayout(tabRecord) : null;
  await claimTab();
  const kept = (await moveEarlierLayout()) ?? own ?? (await readLayout('current'));
  const linked = linkedLayout(location.hash);
  if (linked === null) return { layout: kept, setAside: false };
  const layout = { text: linked.text, name: linked.name ?? '', monitors: linked.monitors ?? '' };
  const differs = kept !== null && kept.text !== '' && kept.text !== layout.text;
  const setAsideNow = differs && (await writeLayout('aside', kept)) && (await setAside(kept));
  return { layout, setAside: setAsideNow };
}

/**
 * The layout set aside by a link, or null.
 * @returns {Promise<KeptLayout | null>}
 */
export function layoutAside() {
  return readLayout('aside');
}

/**
 * The kept layouts that can be opened again, the latest first, each with
 * what it is: this tab's, another tab's, or set aside.
 * @returns {Promise<Array<ListedLayout & { kind: 'this tab' | 'another tab' | 'set aside' }>>}
 */
export async function keptLayouts() {
  return (await listedLayouts()).map((entry) => ({
    ...entry,
    kind: entry.record === tabRecord ? 'this tab' : entry.record.startsWith('tab:') ? 'another tab' : 'set aside',
  }));
}

/**
 * A kept layout, or null once it is gone.
 * @param {string} record
 */
export function keptLayout(record) {
  return readLayout(record);
}
