// The picture and its text alternative, the window list.
import { byId } from './dom.js';
import { windowsListed } from './wording.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('./picture-plan.js').NumberedPictureUpdate} NumberedPictureUpdate
 * @typedef {import('./window-table.js').WindowTable} WindowTable
 */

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
 * Brings the picture on the page to the one the update leads to: the whole
 * picture drawn anew, or the changed elements replaced where they stand.
 * @param {PageState} state
 * @param {NumberedPictureUpdate} update
 */
export function showPicture(state, update) {
  const container = byId('picture');
  if (update.redraw) {
    container.replaceChildren(parsedSvg(update.text));
    fitLabels();
  } else if (update.changed.length > 0) {
    // A change is always to the picture the page said it shows.
    const root = /** @type {SVGSVGElement} */ (container.querySelector('svg'));
    const parsed = parsedSvg(`<svg xmlns="${svgNamespace}">${update.elements.join('')}</svg>`);
    const replacements = [...parsed.children];
    // Looked up before any is replaced: a replacement stands where it was.
    const drawn = update.changed.map((index) => root.children[index]);
    drawn.forEach((element, k) => element.replaceWith(replacements[k]));
    fitLabels(replacements);
  }
  state.picture = update.id;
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

// The picture's width on the screen as last observed: taken from the
// observer, as reading it from the page would make the browser lay it out.
let shownWidth = 0;

/**
 * Takes the picture's new width on the screen.
 * @param {number} width
 */
export function pictureResized(width) {
  shownWidth = width;
  fitLabels();
}

/**
 * Sizes the labels in screen pixels, whatever the picture's scale: the SVG's
 * units are the monitors' pixels, so a label's size is divided by the scale.
 * A window too small for its size text shows its group number alone, and one
 * too small for that no label: its title still names it.
 * @param {Element[]} [changed] only these elements are new: the others are fitted
 */
function fitLabels(changed) {
  const svg = byId('picture').querySelector('svg');
  if (!svg) return;
  const scale = shownWidth / (svg.viewBox.baseVal?.width || 1);
  if (!(scale > 0)) return;
  // Set only when it changes: every label's style hangs on it.
  const screenPixel = String(1 / scale);
  if (svg.style.getPropertyValue('--screen-pixel') !== screenPixel) svg.style.setProperty('--screen-pixel', screenPixel);
  /** @type {Map<string, Element>} */
  const windows = new Map();
  const labels = changed ? changed.filter((e) => e.matches('text.label')) : [...svg.querySelectorAll('text.label')];
  const rects = changed ? changed.filter((e) => e.matches('rect.window')) : svg.querySelectorAll('rect.window');
  for (const rect of rects) windows.set(rect.getAttribute('data-group') ?? '', rect);
  // The style's font sizes, 18 and 12 pixels, a glyph 0.6 of that wide, and a margin.
  const wideFor = (/** @type {Element | null} */ text, /** @type {number} */ font) => 0.6 * font * (text?.textContent?.length ?? 0) + font / 2;
  for (const label of labels) {
    const group = label.getAttribute('data-group') ?? '';
    const rect = windows.get(group) ?? svg.querySelector(`rect.window[data-group="${CSS.escape(group)}"]`);
    const wide = Number(rect?.getAttribute('width')) * scale;
    const high = Number(rect?.getAttribute('height')) * scale;
    const size = label.querySelector('tspan.size');
    const none = !rect || !(wide >= wideFor(label.querySelector('tspan.number'), 18) && high >= 24);
    const alone = none || !(wide >= Math.max(72, wideFor(size, 12)) && high >= 44);
    if (label.classList.contains('hidden') !== none) label.classList.toggle('hidden', none);
    if (size && size.classList.contains('hidden') !== alone) size.classList.toggle('hidden', alone);
  }
}

/**
 * @param {WindowTable | null} windows
 * @param {ReadonlyArray<string>} texts their lines
 */
export function showWindowList(windows, texts) {
  const list = byId('windows');
  while (list.children.length > texts.length) list.lastElementChild?.remove();
  texts.forEach((text, i) => {
    const item = /** @type {HTMLElement} */ (list.children[i] ?? list.appendChild(document.createElement('li')));
    if (item.textContent !== text) item.textContent = text;
    const group = windows !== null && i < Math.min(windowsListed, windows.count) ? windows.window(i).group : undefined;
    if (group === undefined) delete item.dataset.group;
    else if (item.dataset.group !== String(group)) item.dataset.group = String(group);
  });
}

// What is marked and selected, to take the marks off without a search.
/** @type {Element[]} */
let marked = [];
/** @type {Element | null} */
let selected = null;

/** @param {string} group */
const windowRect = (group) => byId('picture').querySelector(`rect.window[data-group="${CSS.escape(group)}"]`);

/**
 * Shows a window as selected; null shows none.
 * @param {number | string | null} group
 */
export function showSelected(group) {
  selected?.classList.remove('selected');
  selected = group === null ? null : windowRect(String(group));
  selected?.classList.add('selected');
}

/**
 * Marks a window in the picture and in the list; null marks none.
 * @param {number | string | null} group
 */
export function markWindow(group) {
  for (const element of marked) element.classList.remove('marked');
  marked = [];
  if (group === null) return;
  const item = byId('windows').querySelector(`li[data-group="${CSS.escape(String(group))}"]`);
  for (const element of [windowRect(String(group)), item]) {
    if (element === null) continue;
    element.classList.add('marked');
    marked.push(element);
  }
}
