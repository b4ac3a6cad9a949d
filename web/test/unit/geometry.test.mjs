// The monitors as the page sets them, in the --monitor form the module reads.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { geometryText, overlappingMonitors, presetOf, settingOf, settingOfOption, settingsProblem } from '../../src/geometry.js';

describe('the geometry text', () => {
  /** @type {Array<[string, Array<[number, import('../../src/geometry.js').MonitorSetting]>, string]>} */
  const cases = [
    ['no monitors set', [], ''],
    ['a size', [[1, { size: '2560x1440', x: '', y: '' }]], '1=2560x1440'],
    ['an origin with its signs', [[2, { size: '1080x1920', x: '1920', y: '-200' }]], '2=1080x1920+1920-200'],
    ['half an origin is none', [[3, { size: '800x600', x: '10', y: '' }]], '3=800x600'],
    ['several, in the order set', [[2, { size: '1x1', x: '0', y: '0' }], [-1, { size: '1920x1080', x: '', y: '' }]],
      '2=1x1+0+0;-1=1920x1080'],
  ];
  for (const [name, settings, expected] of cases) {
    test(name, () => assert.equal(geometryText(new Map(settings)), expected));
  }

  test('settings come from the monitors the module placed and from --monitor values it read', () => {
    assert.deepEqual(settingOf({ width: 1920, height: 1080 }), { size: '1920x1080', x: '', y: '' });
    assert.deepEqual(settingOfOption({ width: 1080, height: 1920, placed: true, x: -1080, y: 0 }),
      { size: '1080x1920', x: '-1080', y: '0' });
    assert.deepEqual(settingOfOption({ width: 800, height: 600, placed: false, x: 0, y: 0 }),
      { size: '800x600', x: '', y: '' });
    assert.equal(geometryText(new Map([[1, settingOfOption({ width: 1080, height: 1920, placed: true, x: -1080, y: 0 })]])),
      '1=1080x1920-1080+0');
  });

  test('a size is a preset or custom', () => {
    assert.equal(presetOf('3440x1440'), '3440x1440');
    assert.equal(presetOf('1000x1080'), 'custom');
  });
});

describe('the monitors as set', () => {
  const setting = (size, x = '', y = '') => ({ size, x, y });
  test('a wrong field is said in the page\'s words, the first one only', () => {
    /** @type {Array<[Array<[number, import('../../src/geometry.js').MonitorSetting]>, string | null]>} */
    const cases = [
      [[[1, setting('1920x1080')], [2, setting('1x1000000', '-5', '0')]], null],
      [[[1, setting('x1080')]], "Monitor 1's width must be a whole number of pixels from 1 to 1000000."],
      [[[3, setting('1920x0')]], "Monitor 3's height must be a whole number of pixels from 1 to 1000000."],
      [[[1, setting('1000001x5')]], "Monitor 1's width must be a whole number of pixels from 1 to 1000000."],
      [[[1, setting('1.5x5')]], "Monitor 1's width must be a whole number of pixels from 1 to 1000000."],
      [[[2, setting('10x10', '1e3', '0')]],
        "Monitor 2's X must be empty (beside the monitor before) or a whole number of pixels from -1000000000 to 1000000000."],
      [[[2, setting('10x10', '0', '-1000000001')]],
        "Monitor 2's Y must be empty (beside the monitor before) or a whole number of pixels from -1000000000 to 1000000000."],
    ];
    for (const [settings, expected] of cases) assert.equal(settingsProblem(new Map(settings)), expected);
  });

  test('monitors that share pixels are found, ones that only touch are not', () => {
    const m = (number, x, y, width, height) => ({ number, x, y, width, height });
    assert.deepEqual(overlappingMonitors([m(1, 0, 0, 1920, 1080), m(2, 1920, 0, 1080, 1920)]), []);
    assert.deepEqual(overlappingMonitors([m(1, 0, 0, 1920, 1080), m(2, 0, 1080, 1920, 1080)]), []);
    assert.deepEqual(overlappingMonitors([m(2, 100, 500, 1920, 1080), m(1, 0, 0, 1920, 1080), m(3, 5000, 0, 10, 10)]), [[1, 2]]);
    const many = Array.from({ length: 10000 }, (_, i) => m(i + 1, i * 1920, 0, 1920, 1080));
    assert.deepEqual(overlappingMonitors(many), []);
    many.push(m(10001, 1919, 1079, 2, 2));
    assert.deepEqual(overlappingMonitors(many), [[1, 10001], [2, 10001]]);
  });
});
