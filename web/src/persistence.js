// Keeping the description: in the address, to share, and in local storage.
import { descriptionInFragment, fragmentOf } from './link.js';

/** @typedef {import('./state.js').PageState} PageState */

const storageKey = 'tessary.description';

/** @param {string} text */
function remember(text) {
  window.history.replaceState(null, '', fragmentOf(text));
  try {
    localStorage.setItem(storageKey, text);
  } catch {
    // A full or refused storage only means a reload starts from the address.
  }
}

/**
 * Keeps the text a moment after typing stops, so that keystrokes do not wait for it.
 * @param {PageState} state
 * @param {string} text
 */
export function rememberSoon(state, text) {
  clearTimeout(state.rememberTimer);
  state.rememberTimer = setTimeout(() => remember(text), 300);
}

/**
 * The text to start with: the address's, else the one kept, else null.
 * @returns {string | null}
 */
export function startingText() {
  const linked = descriptionInFragment(location.hash);
  if (linked !== null) return linked;
  try {
    return localStorage.getItem(storageKey);
  } catch {
    return null;
  }
}
