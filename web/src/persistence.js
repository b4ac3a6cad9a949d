// Keeping the layout: in the address, to share, while it fits there, and in
// local storage, with its name and monitors.
import { fragmentOf, linkLimit, linkedLayout } from './link.js';

/** @typedef {{ text: string, name: string, monitors: string }} KeptLayout */

const keys = { text: 'tessary.description', name: 'tessary.name', monitors: 'tessary.monitors' };
const asideKeys = { text: 'tessary.aside.description', name: 'tessary.aside.name', monitors: 'tessary.aside.monitors' };

/**
 * @param {Record<keyof KeptLayout, string>} where
 * @returns {KeptLayout | null}
 */
function read(where) {
  try {
    const text = localStorage.getItem(where.text);
    if (text === null) return null;
    return { text, name: localStorage.getItem(where.name) ?? '', monitors: localStorage.getItem(where.monitors) ?? '' };
  } catch {
    return null;
  }
}

/**
 * @param {Record<keyof KeptLayout, string>} where
 * @param {KeptLayout} layout
 * @returns {boolean} whether it was stored
 */
function write(where, layout) {
  try {
    localStorage.setItem(where.text, layout.text);
    localStorage.setItem(where.name, layout.name);
    localStorage.setItem(where.monitors, layout.monitors);
    return true;
  } catch {
    return false;
  }
}

/**
 * Keeps the layout; says where it could not be kept, '' when it is kept everywhere.
 * @param {KeptLayout} layout
 * @returns {string}
 */
export function remember(layout) {
  const fragment = fragmentOf(layout.text, layout.name, layout.monitors);
  const inLink = fragment.length <= linkLimit;
  // Too large for the address: the bare address then opens what local storage keeps.
  window.history.replaceState(null, '', inLink ? fragment : location.pathname + location.search);
  const stored = write(keys, layout);
  if (inLink && stored) return '';
  const size = `${new TextEncoder().encode(layout.text).length} bytes`;
  if (!stored && !inLink) return `This description (${size}) is too large for the link and this browser would not keep it: download it to keep it.`;
  if (!stored) return 'This browser would not keep the description: the link holds it.';
  return `This description (${size}) is too large for the link; this browser keeps it, and "Download description" saves it to share.`;
}

/**
 * The layout to start with: the address's, else the one kept, else null. A
 * link that opens a description other than the one kept sets the kept one
 * aside, where reopenAside finds it.
 * @returns {{ layout: KeptLayout | null, setAside: boolean }}
 */
export function startingLayout() {
  const kept = read(keys);
  const linked = linkedLayout(location.hash);
  if (linked === null) return { layout: kept, setAside: false };
  const layout = { text: linked.text, name: linked.name ?? '', monitors: linked.monitors ?? '' };
  const differs = kept !== null && kept.text !== '' && kept.text !== layout.text;
  const setAside = differs && write(asideKeys, kept);
  return { layout, setAside };
}

/** The layout set aside by a link, or null. */
export function layoutAside() {
  return read(asideKeys);
}
