// Taking the grid file, the description and the link away: downloads and
// copies to the clipboard, each said in the page's live region.
import { notify } from './dom.js';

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

/** @param {PageState} state */
export async function downloadGrid(state) {
  const grid = state.current === null ? null : await state.engine.gridText();
  if (grid === null) return notify('The converter writes no grid file for this description.', 'failed');
  save(grid, `${baseName(state)}.grid`);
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
  const grid = state.current === null ? null : await state.engine.gridText();
  if (grid === null) return notify('The converter writes no grid file for this description.', 'failed');
  return copy(grid, 'The grid file');
}

export function copyLink() {
  return copy(location.href, 'The link');
}
