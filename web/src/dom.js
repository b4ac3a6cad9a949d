// The page's elements by id.

/**
 * @template {HTMLElement} [T=HTMLElement]
 * @param {string} id
 * @returns {T}
 */
export function byId(id) {
  const found = document.getElementById(id);
  if (!found) throw new Error(`the page has no element #${id}`);
  return /** @type {T} */ (found);
}

/**
 * Sets an element's text where it differs: a text set again is laid out
 * again, which for a long one takes a good part of a frame.
 * @param {HTMLElement} element
 * @param {string} text
 */
export function showText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

/**
 * Says something that happened (a copy, a failure) in the page's live region.
 * @param {string} text
 * @param {'done' | 'failed'} kind
 */
export function notify(text, kind) {
  const notice = byId('notice');
  notice.textContent = text;
  notice.className = kind;
}
