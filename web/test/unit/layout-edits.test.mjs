// The edits made from the picture: each a small change of the text.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { addMonitor, deleteElement, readLayout, splitWindow } from '../../src/layout-edits.js';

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
