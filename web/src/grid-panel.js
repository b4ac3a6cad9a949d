// The grid file: its head as the converter writes it, and the section of the window pointed at.
import { byId, showText } from './dom.js';
import { sectionOf, sectionsByGroup } from './lookup.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('./engine.js').Inspection} Inspection
 */

/**
 * Shows the head of the grid file of a result; null: the converter could not say.
 * @param {Inspection | null} result
 */
export function showGrid(result) {
  const head = result?.gridHead ?? null;
  let shownText = result === null ? '' : 'The converter writes no grid file for this description.';
  let rest = '';
  if (head !== null && result !== null) {
    shownText = head.replace(/\r\n/g, '\n');
    if (head.length < /** @type {number} */ (result.gridBytes)) {
      rest = `… ${result.gridBytes} bytes in all: download the grid file for the rest.`;
    }
  }
  // Apart, so that a count that changes leaves the long head as it is.
  showText(byId('grid'), shownText);
  showText(byId('grid-rest'), rest);
  /** @type {HTMLButtonElement} */ (byId('download')).disabled = head === null;
  /** @type {HTMLButtonElement} */ (byId('copy')).disabled = head === null;
}

/**
 * Shows the section of a group of the grid file drawn; null shows none.
 * @param {PageState} state
 * @param {number | string | null} group
 */
export async function showSection(state, group) {
  const section = byId('section');
  if (group === null) {
    section.textContent = '';
    return;
  }
  if (state.sections === null) {
    const shown = state.shown;
    let sections;
    try {
      sections = sectionsByGroup(await state.engine.shownGridSections());
    } catch {
      return;  // the module was started afresh: the next result brings sections again
    }
    if (state.shown !== shown) return;  // a newer picture came meanwhile
    state.sections = sections;
  }
  section.textContent = sectionOf(state.sections, group);
}
