// Where a dragged or stepped edge goes: the numbers that put it exactly there.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { childSizes, edgeAmounts, fractionPosition, snapFractions } from '../../src/edge-weights.js';
import { amountChanges, amountsOf, readLayout } from '../../src/layout-edits.js';

/** @param {string} text @param {{ from: number, to: number, insert: string }} change */
const applied = (text, change) => text.slice(0, change.from) + change.insert + text.slice(change.to);
/** @param {string} text @param {Array<{ from: number, to: number, insert: string }>} changes in order, apart */
const appliedAll = (text, changes) => [...changes].reverse().reduce((t, c) => applied(t, c), text);

describe('an edge moved between two elements', () => {
  const stackOf = (text) => readLayout(text)[0].stack;
  /** @param {string} text @param {number} extent @param {number} size @param {object} [options] */
  const moved = (text, extent, size, options) => {
    const stack = stackOf(text);
    const amounts = edgeAmounts(amountsOf(stack), 0, extent, size, options);
    return amounts === null ? null : appliedAll(text, amountChanges(stack, amounts));
  };

  test('two relative elements get the smallest whole weights that give the first exactly its size', () => {
    /** @type {Array<[string, number, number, string]>} */
    const cases = [
      ['MONITOR 1 HSTACK ( WINDOW WINDOW )', 1920, 640, 'MONITOR 1 HSTACK ( WINDOW WINDOW 2 )'],
      ['MONITOR 1 HSTACK ( WINDOW WINDOW )', 1920, 1000, 'MONITOR 1 HSTACK ( WINDOW 25 WINDOW 23 )'],
      ['MONITOR 1 HSTACK ( WINDOW 3 # keep\n WINDOW 5 )', 1920, 960, 'MONITOR 1 HSTACK ( WINDOW 1 # keep\n WINDOW 1 )'],
      // No half pixel: 1:1 of 1001 pixels would be 500.5, not the 500 asked for.
      ['MONITOR 1 HSTACK ( WINDOW WINDOW )', 1001, 500, 'MONITOR 1 HSTACK ( WINDOW 500 WINDOW 501 )'],
      // A third relative element keeps its room: it is scaled with the pair's new sum.
      ['MONITOR 1 HSTACK ( WINDOW WINDOW WINDOW )', 1920, 320, 'MONITOR 1 HSTACK ( WINDOW WINDOW 3 WINDOW 2 )'],
      // Fixed elements take their pixels first; a third of the free 1000 pixels is not whole.
      ['MONITOR 1 HSTACK ( WINDOW WINDOW WINDOW WINDOW 920! )', 1920, 1000 / 3 + 10, 'MONITOR 1 HSTACK ( WINDOW 103 WINDOW 97 WINDOW 100 WINDOW 920! )'],
    ];
    for (const [text, extent, size, expected] of cases) {
      const result = moved(text, extent, size);
      assert.equal(result, expected, text);
      assert.ok(Math.abs(childSizes(extent, amountsOf(stackOf(result)))[0] - size) < 1e-9, text);
    }
  });

  test('a snap to a fraction of the free room writes the weights of that fraction', () => {
    const amounts = amountsOf(stackOf('MONITOR 1 HSTACK ( WINDOW 300! WINDOW WINDOW )'));
    assert.deepEqual(snapFractions(amounts, 1, 4), [[1, 2], [1, 3], [2, 3], [1, 4], [3, 4]]);
    assert.equal(fractionPosition(amounts, 1, 1920, [1, 3]), 300 + 540);
    assert.deepEqual(edgeAmounts(amounts, 1, 1920, 0, { fraction: [1, 3] }), [{ value: 300, fixed: true }, { value: 1, fixed: false }, { value: 2, fixed: false }]);
    // Between the pair only: the third element's room stays.
    const three = amountsOf(stackOf('MONITOR 1 HSTACK ( WINDOW WINDOW WINDOW )'));
    assert.deepEqual(snapFractions(three, 1, 4), [[1, 2], [2, 3], [3, 4]]);
  });

  test('a fixed element gets its new size in whole pixels; with fixed, the first one becomes fixed', () => {
    /** @type {Array<[string, number, number, object, string | null]>} */
    const cases = [
      ['MONITOR 1 VSTACK ( WINDOW 40! WINDOW )', 1080, 100.4, {}, 'MONITOR 1 VSTACK ( WINDOW 100! WINDOW )'],
      ['MONITOR 1 VSTACK ( WINDOW WINDOW 300! )', 1080, 1000, {}, 'MONITOR 1 VSTACK ( WINDOW WINDOW 80! )'],
      ['MONITOR 1 HSTACK ( HSTACK 20! ( WINDOW ) WINDOW 30! )', 50, 10, {}, 'MONITOR 1 HSTACK ( HSTACK 10! ( WINDOW ) WINDOW 40! )'],
      ['MONITOR 1 HSTACK ( WINDOW WINDOW )', 1920, 600, { fixed: true }, 'MONITOR 1 HSTACK ( WINDOW 600! WINDOW )'],
      ['MONITOR 1 HSTACK ( WINDOW 20! WINDOW 30! )', 50, 50, {}, null],
    ];
    for (const [text, extent, size, options, expected] of cases) assert.equal(moved(text, extent, size, options), expected, text);
  });
});
