// Taking the grid file, the description and the link away: downloads and
// copies to the clipboard, each said in the page's live region.
import { notify } from './dom.js';
import { fragmentOf, linkLimit } from './link.js';

/** @typedef {import('./state.js').PageState} PageState */

/**
 * @param {BlobPart} content
 * @param {string} name
 */
function save(content, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([content], { type: 'application/octet-stream' }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  notify(`${name} is downloaded.`, 'done');
}

/** @param {PageState} state */
const baseName = (state) => state.layoutName || 'layout';

/**
 * The grid file of the text as it is, or null where there is none to take:
 * none written, or one of zero groups for a text with errors that the user
 * would not take.
 * @param {PageState} state
 * @param {string} taking "download", "copy"
 */
async function gridToTake(state, taking) {
  const grid = state.current === null ? null : await state.engine.gridText();
  if (grid === null) {
    notify('The converter writes no grid file for this description.', 'failed');
    return null;
  }
  const errors = state.current?.errors ?? 0;
  if (errors > 0 && !window.confirm(`The description has ${errors === 1 ? 'an error' : `${errors} errors`}: its grid file holds no windows at all. ${taking === 'download' ? 'Download' : 'Copy'} it all the same?`)) {
    notify(`Nothing is ${taking === 'download' ? 'downloaded' : 'copied'}: the description has an error to fix first.`, 'failed');
    return null;
  }
  return grid;
}

/** @param {PageState} state */
export async function downloadGrid(state) {
  const grid = await gridToTake(state, 'download');
  if (grid !== null) save(grid, `${baseName(state)}.grid`);
}

/**
 * The description's bytes as the editor holds them, the file the converter reads.
 * @param {PageState} state
 */
export function downloadDescription(state) {
  const text = /** @type {import('@codemirror/view').EditorView} */ (state.editor).state.doc.toString();
  save(new TextEncoder().encode(text), `${baseName(state)}.stack`);
}

/**
 * Copies text and says whether it was copied.
 * @param {string} text
 * @param {string} what "The grid file", "The link"
 */
async function copy(text, what) {
  try {
    await navigator.clipboard.writeText(text);
    notify(`${what} is copied.`, 'done');
  } catch (error) {
    notify(`${what} could not be copied: ${error instanceof Error ? error.message : String(error)}`, 'failed');
  }
}

/** @param {PageState} state */
export async function copyGrid(state) {
  const grid = await gridToTake(state, 'copy');
  if (grid !== null) await copy(grid, 'The grid file');
}

/**
 * Copies the link to the layout as it is now, or says why there is none.
 * @param {{ text: string, name: string, monitors: string }} layout
 */
export function copyLink(layout) {
  const fragment = fragmentOf(layout.text, layout.name, layout.monitors);
  if (fragment.length > linkLimit) {
    const bytes = new TextEncoder().encode(layout.text).length;
    return notify(`No link is copied: this description (${bytes} bytes) is too large for a link. "Download description" saves it to share.`, 'failed');
  }
  return copy(location.href.replace(/#.*$/s, '') + fragment, 'The link');
}
