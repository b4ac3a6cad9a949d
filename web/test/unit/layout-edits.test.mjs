// The edits made from the picture: each a small change of the text.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { childSizes, edgeAmounts, fractionPosition, snapFractions } from '../../src/edge-weights.js';
import { addMonitor, amountChanges, amountsOf, deleteElement, readLayout, splitWindow } from '../../src/layout-edits.js';

/** @param {string} text @param {{ from: number, to: number, insert: string }} change */
const applied = (text, change) => text.slice(0, change.from) + change.insert + text.slice(change.to);
/** @param {string} text @param {Array<{ from: number, to: number, insert: string }>} changes in order, apart */
const appliedAll = (text, changes) => [...changes].reverse().reduce((t, c) => applied(t, c), text);

describe('the edits from the picture', () => {
  test('the description is read into its elements, at any depth, or not at all', () => {
    const clauses = readLayout('monitor 2 VStack ( window 3 # a comment ( )\n HSTACK 40! ( WINDOW ) )');
    assert.equal(clauses?.length, 1);
    assert.equal(clauses[0].monitor, 2);
    const [first, second] = clauses[0].stack.children;
    assert.deepEqual([first.kind, first.start, first.end, second.kind, second.children.length], ['window', 19, 27, 'hstack', 1]);
    for (const wrong of ['MONITOR 1 HSTACK ( )', 'MONITOR 1 HSTACK ( WINDOW', 'MONITOR 1 WINDOW', 'WINDOW', 'MONITOR HSTACK ( WINDOW )',
      'MONITOR 1 HSTACK ( WINDOW , )', 'MONITOR 1 HSTACK ( WINDOW ) )']) {
      assert.equal(readLayout(wrong), null, wrong);
    }
    const depth = 100000;
    const deep = `MONITOR 1 ${'HSTACK ( '.repeat(depth)}WINDOW${' )'.repeat(depth)}`;
    assert.equal(readLayout(deep)?.length, 1);
  });

  test('a split turns a window into a stack of 2 to 9 equal windows that takes the same room, and selects the first', () => {
    const text = 'MONITOR 1 HSTACK (\n  WINDOW 2  # main\n  window   40!\n)\n';
    /** @type {Array<[number, 'hstack' | 'vstack', number, string]>} */
    const cases = [
      [text.indexOf('WINDOW'), 'hstack', 2, 'MONITOR 1 HSTACK (\n  HSTACK 2 ( WINDOW WINDOW )  # main\n  window   40!\n)\n'],
      [text.indexOf('window'), 'vstack', 3, 'MONITOR 1 HSTACK (\n  WINDOW 2  # main\n  VSTACK   40! ( WINDOW WINDOW WINDOW )\n)\n'],
    ];
    for (const [position, direction, parts, expected] of cases) {
      const result = splitWindow(text, position, direction, parts);
      assert.ok('changes' in result);
      const after = appliedAll(text, result.changes);
      assert.equal(after, expected);
      assert.equal(after.slice(result.select, result.select + 8), 'WINDOW W');
    }
    assert.deepEqual(splitWindow(text, text.indexOf('HSTACK'), 'hstack'), { refused: 'Only a window of a description without errors can be split.' });
    assert.ok('refused' in splitWindow('MONITOR 1 HSTACK ( WINDOW , )', 19, 'hstack'));
  });

  test('a delete or a merge takes the element out, flattens a stack left with one, and selects the one that stays', () => {
    const text = 'MONITOR 1 VSTACK (\n  WINDOW # top\n  HSTACK 3 ( WINDOW WINDOW 2 )\n  WINDOW 40!\n)\n';
    /** @type {Array<[string, boolean, string, string]>} */
    const cases = [
      // [the element, from its first word on; merged; the text after; what is selected]
      ['WINDOW # top', false, 'MONITOR 1 VSTACK ( # top\n  HSTACK 3 ( WINDOW WINDOW 2 )\n  WINDOW 40!\n)\n', 'HSTACK 3'],
      ['HSTACK 3', false, 'MONITOR 1 VSTACK (\n  WINDOW # top\n  WINDOW 40!\n)\n', 'WINDOW 40!'],
      // Half of a split: the other half takes the stack's place and its number.
      ['WINDOW WINDOW 2 )', false, 'MONITOR 1 VSTACK (\n  WINDOW # top\n  WINDOW 3\n  WINDOW 40!\n)\n', 'WINDOW 3'],
      ['WINDOW 2 )', true, 'MONITOR 1 VSTACK (\n  WINDOW # top\n  WINDOW 3\n  WINDOW 40!\n)\n', 'WINDOW 3'],
      // A merge gives the neighbour its weight.
      ['WINDOW # top', true, 'MONITOR 1 VSTACK ( # top\n  HSTACK 4 ( WINDOW WINDOW 2 )\n  WINDOW 40!\n)\n', 'HSTACK 4'],
    ];
    for (const [element, merged, expected, selected] of cases) {
      const result = deleteElement(text, text.indexOf(element), { merged });
      assert.ok('changes' in result, element);
      const after = appliedAll(text, result.changes);
      assert.equal(after, expected, element);
      assert.equal(after.slice(result.select, result.select + selected.length), selected, element);
    }
    // A comment inside a stack flattened stays, and still ends before what follows.
    const commented = 'MONITOR 1 HSTACK ( VSTACK 2 ( WINDOW WINDOW # right\n) WINDOW )';
    const flat = deleteElement(commented, commented.indexOf('WINDOW'));
    assert.ok('changes' in flat);
    assert.equal(appliedAll(commented, flat.changes), 'MONITOR 1 HSTACK ( WINDOW 2 # right\n WINDOW )');
    assert.deepEqual(deleteElement(text, text.indexOf('WINDOW 40!'), { merged: true }),
      { refused: 'A window merges only into a neighbour sized the same way: both by weight, or both in pixels.' });
    const refusal = { refused: 'The only element of a stack cannot be deleted: a stack holds at least one element.' };
    assert.deepEqual(deleteElement('MONITOR 1 HSTACK ( WINDOW )', 19), refusal);
    assert.deepEqual(deleteElement('MONITOR 1 HSTACK ( WINDOW )', 10), refusal);
    // A monitor's stack left with one window stays a stack.
    const top = deleteElement('MONITOR 1 HSTACK ( WINDOW WINDOW )', 19);
    assert.ok('changes' in top);
    assert.equal(appliedAll('MONITOR 1 HSTACK ( WINDOW WINDOW )', top.changes), 'MONITOR 1 HSTACK ( WINDOW )');
  });

  test('a new monitor is numbered one past the highest, on a line of its own', () => {
    assert.equal(applied('MONITOR 3 HSTACK ( WINDOW )', addMonitor('MONITOR 3 HSTACK ( WINDOW )', [3, 1])),
      'MONITOR 3 HSTACK ( WINDOW )\nMONITOR 4 HSTACK ( WINDOW )\n');
    assert.equal(applied('', addMonitor('', [])), 'MONITOR 1 HSTACK ( WINDOW )\n');
    assert.equal(applied('x\n', addMonitor('x\n', [7])), 'x\nMONITOR 8 HSTACK ( WINDOW )\n');
  });
});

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
