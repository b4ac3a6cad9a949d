// The picture and its text alternative, the window list.
import { byId } from './dom.js';
import { pictureText, planPicture } from './picture-plan.js';
import { windowTexts } from './wording.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('./picture-plan.js').Picture} Picture
 * @typedef {import('./engine.js').WindowRecord} WindowRecord
 */

// Large layouts show the head of their window list.
const windowsListed = 1000;
const svgNamespace = 'http://www.w3.org/2000/svg';

/** @param {string} text */
function parsedSvg(text) {
  return new DOMParser().parseFromString(text, 'image/svg+xml').documentElement;
}

/**
 * Brings the picture on the page to the one given, redrawing only what changed.
 * @param {PageState} state
 * @param {Picture} picture
 */
export function showPicture(state, picture) {
  const container = byId('picture');
  const root = container.querySelector('svg');
  const plan = planPicture(root ? state.picture : null, picture);
  if (plan.redraw || !root) {
    container.replaceChildren(document.importNode(parsedSvg(pictureText(picture)), true));
  } else if (plan.changed.length > 0) {
    const changed = plan.changed.map((i) => picture.elements[i]);
    const parsed = parsedSvg(`<svg xmlns="${svgNamespace}">${changed.join('')}</svg>`);
    const replacements = [...parsed.children].map((e) => document.importNode(e, true));
    const drawn = [...root.children];
    plan.changed.forEach((index, k) => drawn[index].replaceWith(replacements[k]));
  }
  state.picture = picture;
}

/** @param {ReadonlyArray<WindowRecord>} windows */
export function showWindowList(windows) {
  const texts = windowTexts(windows, windowsListed);
  const list = byId('windows');
  while (list.children.length > texts.length) list.lastElementChild?.remove();
  texts.forEach((text, i) => {
    const item = /** @type {HTMLElement} */ (list.children[i] ?? list.appendChild(document.createElement('li')));
    if (item.textContent !== text) item.textContent = text;
    const group = i < windowsListed ? windows[i]?.group : undefined;
    if (group === undefined) delete item.dataset.group;
    else if (item.dataset.group !== String(group)) item.dataset.group = String(group);
  });
}

/**
 * Marks a window in the picture and in the list; null marks none.
 * @param {number | string | null} group
 */
export function markWindow(group) {
  for (const marked of document.querySelectorAll('.marked')) marked.classList.remove('marked');
  if (group === null) return;
  const key = CSS.escape(String(group));
  for (const element of document.querySelectorAll(`#picture rect.window[data-group="${key}"], #windows li[data-group="${key}"]`)) {
    element.classList.add('marked');
  }
}
