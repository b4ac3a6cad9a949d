// How to bring the picture on the page from one drawing to the next: the
// elements that changed are replaced where they stand, unless so much changed
// that drawing it anew is quicker.

/**
 * @typedef {{ opening: string, elements: string[], closing: string }} Picture
 * @typedef {{ redraw: true } | { redraw: false, changed: number[] }} PicturePlan
 */

/**
 * @param {Picture | null} drawn the picture on the page, null for none
 * @param {Picture} next
 * @returns {PicturePlan}
 */
export function planPicture(drawn, next) {
  if (!drawn || drawn.opening !== next.opening || drawn.elements.length !== next.elements.length) {
    return { redraw: true };
  }
  const changed = [];
  for (let i = 0; i < next.elements.length; i++) if (drawn.elements[i] !== next.elements[i]) changed.push(i);
  if (changed.length > next.elements.length / 4) return { redraw: true };
  return { redraw: false, changed };
}

/**
 * The whole picture as an SVG document's text.
 * @param {Picture} picture
 */
export function pictureText(picture) {
  return `${picture.opening}\n${picture.elements.join('\n')}\n${picture.closing}\n`;
}
