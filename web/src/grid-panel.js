// The grid file: its head as the converter writes it, and the section of the window pointed at.
import { byId } from './dom.js';
import { sectionOf, sectionsByGroup } from './lookup.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('./engine.js').Inspection} Inspection
 */

// Large layouts show the head of their grid file.
const gridBytesShown = 32768;

/**
 * @param {PageState} state
 * @param {Inspection} result
 */
export function showGrid(state, result) {
  const head = state.engine.gridHead(gridBytesShown);
  let shownText = 'The converter writes no grid file for this description.';
  if (head !== null) {
    shownText = head.replace(/\r\n/g, '\n');
    if (head.length < /** @type {number} */ (result.gridBytes)) {
      shownText += `… ${result.gridBytes} bytes in all: download the grid file for the rest.\n`;
    }
  }
  byId('grid').textContent = shownText;
  /** @type {HTMLButtonElement} */ (byId('download')).disabled = head === null;
  /** @type {HTMLButtonElement} */ (byId('copy')).disabled = head === null;
}

/**
 * Shows the section of a group of the grid file drawn; null shows none.
 * @param {PageState} state
 * @param {number | string | null} group
 */
export function showSection(state, group) {
  if (group !== null && state.sections === null) state.sections = sectionsByGroup(state.engine.shownGridSections());
  byId('section').textContent = group === null || state.sections === null ? '' : sectionOf(state.sections, group);
}
