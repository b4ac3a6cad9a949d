// Finding a window by the cursor's place and its section by its group.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { sectionOf, sectionsByGroup, neighbourWindow } from '../../src/lookup.js';
import { WindowTable, windowColumns } from '../../src/window-table.js';

// A table of windows as the worker hands it over, from the module's records.
const table = (records) => new WindowTable(windowColumns(records.map((r) => ({ group: 0, monitor: 1, x: '0', y: '0', width: '0', height: '0', offset: 0, length: 0, ...r }))));

describe('the lookups', () => {
  // "MONITOR 1 HSTACK ( WINDOW WINDOW 2 )": WINDOW at 19, WINDOW 2 at 26.
  const windows = table([
    { group: 1, offset: 19, length: 6 },
    { group: 2, offset: 26, length: 8 },
  ]);

  test('the window at a byte offset is the one whose element holds it, ends included', () => {
    const cases = [[18, null], [19, 1], [25, 1], [26, 2], [34, 2], [35, null]];
    for (const [offset, group] of cases) assert.equal(windows.groupAt(offset), group, `offset ${offset}`);
  });

  test('the table gives back each record, its pixels as numbers, and finds it by its group', () => {
    const records = [
      { group: -3, monitor: 2, x: '1920', y: '0', width: '426.667', height: '1080', offset: 40, length: 9 },
      { group: 7, monitor: 1, x: '0', y: '-0.5', width: '0', height: '12', offset: 3, length: 6 },
    ];
    const windows = table(records);
    const numeric = (r) => ({ ...r, x: Number(r.x), y: Number(r.y), width: Number(r.width), height: Number(r.height) });
    assert.equal(windows.count, 2);
    assert.deepEqual([...windows], records.map(numeric));
    assert.deepEqual(windows.byGroup(7), numeric(records[1]));
    assert.equal(windows.byGroup(8), null);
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
  const windows = table([w(1, 0, 0, 640, 1080), w(2, 640, 0, 1280, 540), w(3, 640, 540, 1280, 540), w(4, 1920, 0, 1080, 1920)]);
  test('is the nearest one that way, or none', () => {
    /** @type {Array<[number, 'left' | 'right' | 'up' | 'down', number | null]>} */
    const cases = [[1, 'right', 2], [2, 'down', 3], [3, 'up', 2], [3, 'left', 1], [2, 'right', 4], [4, 'left', 3], [1, 'left', null],
      [2, 'up', null], [9, 'up', null]];
    for (const [from, direction, expected] of cases) assert.equal(neighbourWindow(windows, from, direction), expected, `${from} ${direction}`);
  });
});
