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

/**
 * The SVG element a text holds, read as an inert HTML document: an SVG
 * document parsed alone revisits its title at every <title> element, which
 * takes seconds at thousands of windows.
 * @param {string} text
 * @returns {SVGSVGElement}
 */
function parsedSvg(text) {
  const parsed = new DOMParser().parseFromString(text, 'text/html').querySelector('svg');
  return /** @type {SVGSVGElement} */ (document.adoptNode(/** @type {SVGSVGElement} */ (parsed)));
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
    container.replaceChildren(parsedSvg(pictureText(picture)));
    fitLabels();
  } else if (plan.changed.length > 0) {
    const changed = plan.changed.map((i) => picture.elements[i]);
    const parsed = parsedSvg(`<svg xmlns="${svgNamespace}">${changed.join('')}</svg>`);
    const replacements = [...parsed.children];
    const drawn = [...root.children];
    plan.changed.forEach((index, k) => drawn[index].replaceWith(replacements[k]));
    fitLabels(replacements);
  }
  state.picture = picture;
}

/** @param {PageState} state */
export function clearPicture(state) {
  byId('picture').replaceChildren();
  state.picture = null;
}

/**
 * Says that the picture is the last good layout and why; null: it is the text's own.
 * @param {string | null} reason
 */
export function showStale(reason) {
  byId('result').classList.toggle('stale', reason !== null);
  byId('stale').textContent = reason === null ? '' : `The last good layout, not the text's: ${reason}`;
}

/**
 * Sizes the labels in screen pixels, whatever the picture's scale: the SVG's
 * units are the monitors' pixels, so a label's size is divided by the scale.
 * A window too small for its size text shows its group number alone.
 * @param {Element[]} [changed] only these elements are new: the others are fitted
 */
export function fitLabels(changed) {
  const svg = byId('picture').querySelector('svg');
  if (!svg) return;
  const scale = svg.getBoundingClientRect().width / (svg.viewBox.baseVal?.width || 1);
  if (!(scale > 0)) return;
  svg.style.setProperty('--screen-pixel', String(1 / scale));
  /** @type {Map<string, Element>} */
  const windows = new Map();
  const sizes = changed ? changed.filter((e) => e.matches('text.size')) : [...svg.querySelectorAll('text.size')];
  const rects = changed ? changed.filter((e) => e.matches('rect.window')) : svg.querySelectorAll('rect.window');
  for (const rect of rects) windows.set(rect.getAttribute('data-group') ?? '', rect);
  for (const size of sizes) {
    const group = size.getAttribute('data-group') ?? '';
    const rect = windows.get(group) ?? svg.querySelector(`rect.window[data-group="${CSS.escape(group)}"]`);
    const small = !rect || Number(rect.getAttribute('width')) * scale < 72 || Number(rect.getAttribute('height')) * scale < 44;
    if (size.classList.contains('hidden') !== small) size.classList.toggle('hidden', small);
  }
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
 * Shows a window as selected; null shows none.
 * @param {number | string | null} group
 */
export function showSelected(group) {
  for (const selected of document.querySelectorAll('#picture .selected')) selected.classList.remove('selected');
  if (group === null) return;
  document.querySelector(`#picture rect.window[data-group="${CSS.escape(String(group))}"]`)?.classList.add('selected');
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
