// The edits made from the picture: each a small change of the text.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { addMonitor, deleteElement, edgeChanges, readLayout, splitWindow } from '../../src/layout-edits.js';

/** @param {string} text @param {{ from: number, to: number, insert: string }} change */
const applied = (text, change) => text.slice(0, change.from) + change.insert + text.slice(change.to);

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

  test('a split turns a window into a stack of two that takes the same room, and nothing else changes', () => {
    const text = 'MONITOR 1 HSTACK (\n  WINDOW 2  # main\n  window   40!\n)\n';
    /** @type {Array<[number, 'hstack' | 'vstack', string]>} */
    const cases = [
      [text.indexOf('WINDOW'), 'hstack', 'MONITOR 1 HSTACK (\n  HSTACK 2 ( WINDOW WINDOW )  # main\n  window   40!\n)\n'],
      [text.indexOf('window'), 'vstack', 'MONITOR 1 HSTACK (\n  WINDOW 2  # main\n  VSTACK   40! ( WINDOW WINDOW )\n)\n'],
    ];
    for (const [position, direction, expected] of cases) {
      const result = splitWindow(text, position, direction);
      assert.ok('change' in result);
      assert.equal(applied(text, result.change), expected);
    }
    assert.deepEqual(splitWindow(text, text.indexOf('HSTACK'), 'hstack'), { refused: 'Only a window of a description without errors can be split.' });
    assert.ok('refused' in splitWindow('MONITOR 1 HSTACK ( WINDOW , )', 19, 'hstack'));
  });

  test('a delete takes the element and the spacing before it, and keeps the last one of a stack', () => {
    const text = 'MONITOR 1 VSTACK (\n  WINDOW # top\n  HSTACK 3 ( WINDOW WINDOW )\n)\n';
    /** @type {Array<[number, string]>} */
    const cases = [
      [text.indexOf('WINDOW'), 'MONITOR 1 VSTACK ( # top\n  HSTACK 3 ( WINDOW WINDOW )\n)\n'],
      [text.indexOf('HSTACK'), 'MONITOR 1 VSTACK (\n  WINDOW # top\n)\n'],
      [text.indexOf('WINDOW )'), 'MONITOR 1 VSTACK (\n  WINDOW # top\n  HSTACK 3 ( WINDOW )\n)\n'],
    ];
    for (const [position, expected] of cases) {
      const result = deleteElement(text, position);
      assert.ok('change' in result, String(position));
      assert.equal(applied(text, result.change), expected);
    }
    const refusal = { refused: 'The last element of a stack cannot be deleted: a stack holds at least one element.' };
    assert.deepEqual(deleteElement('MONITOR 1 HSTACK ( WINDOW )', 19), refusal);
    assert.deepEqual(deleteElement('MONITOR 1 HSTACK ( WINDOW )', 10), refusal);
  });

  test('a new monitor is numbered one past the highest, on a line of its own', () => {
    assert.equal(applied('MONITOR 3 HSTACK ( WINDOW )', addMonitor('MONITOR 3 HSTACK ( WINDOW )', [3, 1])),
      'MONITOR 3 HSTACK ( WINDOW )\nMONITOR 4 HSTACK ( WINDOW )\n');
    assert.equal(applied('', addMonitor('', [])), 'MONITOR 1 HSTACK ( WINDOW )\n');
    assert.equal(applied('x\n', addMonitor('x\n', [7])), 'x\nMONITOR 8 HSTACK ( WINDOW )\n');
  });
});

describe('an edge dragged between two elements', () => {
  /** @param {string} text @param {Array<{ from: number, to: number, insert: string }>} changes */
  const appliedAll = (text, changes) => [...changes].reverse().reduce((t, c) => applied(t, c), text);
  const firstOf = (text) => readLayout(text)[0].stack.children[0];

  test('two relative elements get the smallest weights that put the edge on the pixel, simple ratios first', () => {
    /** @type {Array<[string, number, number, number, string]>} */
    const cases = [
      ['MONITOR 1 HSTACK ( WINDOW WINDOW )', 960, 960, 640, 'MONITOR 1 HSTACK ( WINDOW WINDOW 2 )'],
      ['MONITOR 1 HSTACK ( WINDOW WINDOW )', 960, 960, 1280.3, 'MONITOR 1 HSTACK ( WINDOW 2 WINDOW )'],
      ['MONITOR 1 HSTACK ( WINDOW WINDOW )', 960, 960, 1000, 'MONITOR 1 HSTACK ( WINDOW 25 WINDOW 23 )'],
      ['MONITOR 1 HSTACK ( WINDOW 3 # keep\n WINDOW 5 )', 960, 960, 960, 'MONITOR 1 HSTACK ( WINDOW 1 # keep\n WINDOW 1 )'],
      // A third relative element keeps its room: it is scaled with the pair's new sum.
      ['MONITOR 1 HSTACK ( WINDOW WINDOW WINDOW )', 640, 640, 320, 'MONITOR 1 HSTACK ( WINDOW WINDOW 3 WINDOW 2 )'],
    ];
    for (const [text, a, b, at, expected] of cases) assert.equal(appliedAll(text, edgeChanges(firstOf(text), a, b, at)), expected, text);
  });

  test('a fixed element gets its new size in pixels', () => {
    /** @type {Array<[string, number, number, number, string]>} */
    const cases = [
      ['MONITOR 1 VSTACK ( WINDOW 40! WINDOW )', 40, 1040, 100.4, 'MONITOR 1 VSTACK ( WINDOW 100! WINDOW )'],
      ['MONITOR 1 VSTACK ( WINDOW WINDOW 300! )', 780, 300, 1000, 'MONITOR 1 VSTACK ( WINDOW WINDOW 80! )'],
      ['MONITOR 1 HSTACK ( HSTACK 20! ( WINDOW ) WINDOW 30! )', 20, 30, 10, 'MONITOR 1 HSTACK ( HSTACK 10! ( WINDOW ) WINDOW 40! )'],
    ];
    for (const [text, a, b, at, expected] of cases) assert.equal(appliedAll(text, edgeChanges(firstOf(text), a, b, at)), expected, text);
  });
});
