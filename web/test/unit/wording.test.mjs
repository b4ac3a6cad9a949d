// What the page says of a result.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { statusKind, statusText, windowTexts } from '../../src/wording.js';

describe('the wording', () => {
  test('the status line counts what was found', () => {
    /** @type {Array<[{ errors: number, warnings: number, windows: { count: number } }, string, string]>} */
    const cases = [
      [{ errors: 0, warnings: 0, windows: { count: 1 } }, '1 window drawn, no problems.', 'clean'],
      [{ errors: 0, warnings: 2, windows: { count: 2 } }, '2 windows drawn, 2 warnings.', 'warned'],
      [{ errors: 1, warnings: 1, windows: { count: 0 } }, 'Refused: 1 error, 1 warning. The converter would write a grid file with zero groups.', 'refused'],
    ];
    for (const [result, text, kind] of cases) {
      assert.equal(statusText(result), text);
      assert.equal(statusKind(result), kind);
    }
  });

  test('the window list names the first windows and counts the rest', () => {
    const window = (group) => ({ group, monitor: 1, x: '0', y: '0', width: '640', height: '1080' });
    assert.deepEqual(windowTexts([window(1), window(2), window(3)], 2), [
      'Window 1 on monitor 1: 640 by 1080 pixels at (0, 0)',
      'Window 2 on monitor 1: 640 by 1080 pixels at (0, 0)',
      'and 1 more windows',
    ]);
  });
});
