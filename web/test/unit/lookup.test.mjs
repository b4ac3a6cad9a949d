// Finding a window by the cursor's place and its section by its group.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { sectionOf, sectionsByGroup, windowAt } from '../../src/lookup.js';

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
