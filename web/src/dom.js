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
 * Says something that happened (a copy, a failure) in the page's live region.
 * @param {string} text
 * @param {'done' | 'failed'} kind
 */
export function notify(text, kind) {
  const notice = byId('notice');
  notice.textContent = text;
  notice.className = kind;
}
