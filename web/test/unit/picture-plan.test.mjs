// Bringing the picture up to date, against drawing it anew.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { pictureText, pictureUpdate, planPicture } from '../../src/picture-plan.js';

const opening = '<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1920 1080">';
const picture = (elements, start = opening) => ({ opening: start, elements, closing: '</svg>' });
const elements = (n) => Array.from({ length: n }, (_, i) => `<rect data-group="${i}"/>`);

// The elements an update leaves on the page: the drawn ones with the changed replaced.
function applied(drawn, update) {
  const result = [...drawn.elements];
  update.changed.forEach((index, k) => { result[index] = update.elements[k]; });
  return result;
}

describe('the picture plan', () => {
  test('replaces only the elements that changed, and the result equals the whole picture', () => {
    const drawn = picture(elements(40));
    const changed = [...drawn.elements];
    changed[3] = '<rect data-group="3" width="5"/>';
    changed[39] = '<text>Monitor 1</text>';
    const next = picture(changed);
    assert.deepEqual(planPicture(drawn, next), { redraw: false, changed: [3, 39] });
    const update = pictureUpdate(drawn, next);
    assert.ok('changed' in update);
    assert.deepEqual(update.changed, [3, 39]);
    assert.deepEqual(applied(drawn, update), next.elements);
  });

  test('replaces nothing when nothing changed', () => {
    assert.deepEqual(planPicture(picture(elements(5)), picture(elements(5))), { redraw: false, changed: [] });
  });

  test('draws anew with nothing drawn, another size, another count, or much changed', () => {
    const drawn = picture(elements(8));
    assert.deepEqual(planPicture(null, drawn), { redraw: true });
    assert.deepEqual(planPicture(drawn, picture(elements(8), opening.replace('1920', '2560'))), { redraw: true });
    assert.deepEqual(planPicture(drawn, picture(elements(9))), { redraw: true });
    const many = [...drawn.elements];
    for (const i of [0, 1, 2]) many[i] = '<rect/>';
    assert.deepEqual(planPicture(drawn, picture(many)), { redraw: true });
    assert.deepEqual(pictureUpdate(drawn, picture(many)), { redraw: true, text: pictureText(picture(many)) });
  });

  test('the whole picture is the file the preview writes, one element a line', () => {
    assert.equal(pictureText(picture(['<rect/>', '<text>1</text>'])), `${opening}\n<rect/>\n<text>1</text>\n</svg>\n`);
  });
});
