// Keeping the layout: in the address, to share, while it fits there, and in
// this browser (layout-store.js), with its name and monitors, at any size.
import { readLayout, writeLayout } from './layout-store.js';
import { fragmentOf, linkLimit, linkedLayout } from './link.js';

/** @typedef {import('./layout-store.js').KeptLayout} KeptLayout */

// Where earlier versions of the page kept the layout, in local storage. The
// one set aside there was offered on the load that set it aside only.
const earlierKeys = { text: 'tessary.description', name: 'tessary.name', monitors: 'tessary.monitors' };
const earlierAsideKeys = ['tessary.aside.description', 'tessary.aside.name', 'tessary.aside.monitors'];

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
    if (await writeLayout('current', layout)) {
      for (const key of [...Object.values(earlierKeys), ...earlierAsideKeys]) localStorage.removeItem(key);
    }
    return layout;
  } catch {
    return null;  // local storage this page may not use
  }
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
  const kept = await writeLayout('current', layout);
  if (inLink && kept) return 'The description is kept in the link and in this browser.';
  if (inLink) return 'This browser would not keep the description; the link holds it.';
  const size = `${new TextEncoder().encode(layout.text).length} bytes`;
  if (kept) return `This description (${size}) is too large for the link; this browser keeps it, and "Download description" saves it to share.`;
  return `This description (${size}) is too large for the link and this browser would not keep it: download it to keep it.`;
}

/**
 * The layout to start with: the address's, else the one kept, else null. A
 * link that opens a description other than the one kept sets the kept one
 * aside, where layoutAside finds it.
 * @returns {Promise<{ layout: KeptLayout | null, setAside: boolean }>}
 */
export async function startingLayout() {
  const kept = (await moveEarlierLayout()) ?? (await readLayout('current'));
  const linked = linkedLayout(location.hash);
  if (linked === null) return { layout: kept, setAside: false };
  const layout = { text: linked.text, name: linked.name ?? '', monitors: linked.monitors ?? '' };
  const differs = kept !== null && kept.text !== '' && kept.text !== layout.text;
  const setAside = differs && (await writeLayout('aside', kept));
  return { layout, setAside };
}

/**
 * The layout set aside by a link, or null.
 * @returns {Promise<KeptLayout | null>}
 */
export function layoutAside() {
  return readLayout('aside');
}
