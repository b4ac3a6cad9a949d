// How to bring the picture on the page from one drawing to the next: the
// elements that changed are replaced where they stand, unless so much changed
// that drawing it anew is quicker. The worker plans, so that the page is
// handed only what it draws.

/**
 * @typedef {{ opening: string, elements: string[], closing: string }} Picture
 * @typedef {{ redraw: true } | { redraw: false, changed: number[] }} PicturePlan
 * @typedef {{ redraw: true, text: string } | { redraw: false, changed: number[], elements: string[] }} PictureUpdate
 */

/**
 * The update to the picture numbered id.
 * @typedef {PictureUpdate & { id: number }} NumberedPictureUpdate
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

/**
 * What the page needs to bring the picture drawn to the next: the whole SVG
 * text, or the changed elements and where they stand.
 * @param {Picture | null} drawn
 * @param {Picture} next
 * @returns {PictureUpdate}
 */
export function pictureUpdate(drawn, next) {
  const plan = planPicture(drawn, next);
  if ('changed' in plan) return { redraw: false, changed: plan.changed, elements: plan.changed.map((i) => next.elements[i]) };
  return { redraw: true, text: pictureText(next) };
}
