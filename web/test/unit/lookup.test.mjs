// Finding a window by the cursor's place and its section by its group.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { sectionOf, sectionsByGroup, windowAt, neighbourWindow } from '../../src/lookup.js';

describe('the lookups', () => {
  // "MONITOR 1 HSTACK ( WINDOW WINDOW 2 )": WINDOW at 19, WINDOW 2 at 26.
  const windows = [
    { group: 1, offset: 19, length: 6 },
    { group: 2, offset: 26, length: 8 },
  ];

  test('the window at a byte offset is the one whose element holds it, ends included', () => {
    const cases = [[18, null], [19, 1], [25, 1], [26, 2], [34, 2], [35, null]];
    for (const [offset, group] of cases) assert.equal(windowAt(windows, offset), group, `offset ${offset}`);
  });

  test('a section is found by its group, as a number or as the picture names it', () => {
    const sections = sectionsByGroup([
      { group: 1, text: '[1]\n  TriggerTop    = [Monitor1Top]\n' },
      { group: -2, text: '[-2]\n' },
      { group: 10, text: '[10]\n' },
    ]);
    assert.equal(sectionOf(sections, 1), '[1]\n  TriggerTop    = [Monitor1Top]\n');
    assert.equal(sectionOf(sections, '-2'), '[-2]\n');
    assert.equal(sectionOf(sections, '10'), '[10]\n');
    assert.equal(sectionOf(sections, '0'), '');
    assert.equal(sectionOf(sections, 'x'), '');
  });
});

describe('the window next to another', () => {
  // 1 | 2
  // 1 | 3   and 4 on a monitor to the right
  const w = (group, x, y, width, height) => ({ group, x: String(x), y: String(y), width: String(width), height: String(height) });
  const windows = [w(1, 0, 0, 640, 1080), w(2, 640, 0, 1280, 540), w(3, 640, 540, 1280, 540), w(4, 1920, 0, 1080, 1920)];
  test('is the nearest one that way, or none', () => {
    /** @type {Array<[number, 'left' | 'right' | 'up' | 'down', number | null]>} */
    const cases = [[1, 'right', 2], [2, 'down', 3], [3, 'up', 2], [3, 'left', 1], [2, 'right', 4], [4, 'left', 3], [1, 'left', null],
      [2, 'up', null], [9, 'up', null]];
    for (const [from, direction, expected] of cases) assert.equal(neighbourWindow(windows, from, direction), expected, `${from} ${direction}`);
  });
});
