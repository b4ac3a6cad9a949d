// Taking the grid file and the link away: a download, and copies to the clipboard.
import { notify } from './dom.js';

/** @typedef {import('./state.js').PageState} PageState */

/** @param {PageState} state */
export function downloadGrid(state) {
  const grid = state.engine.gridText();
  if (grid === null) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([grid], { type: 'application/octet-stream' }));
  link.download = `${state.layoutName}.grid`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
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
export function copyGrid(state) {
  const grid = state.engine.gridText();
  return grid === null ? Promise.resolve() : copy(grid, 'The grid file');
}

export function copyLink() {
  return copy(location.href, 'The link');
}
