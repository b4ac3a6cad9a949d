// The monitors as the page sets them, in the --monitor form the module reads.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { geometryText, presetOf, settingOf, settingOfOption } from '../../src/geometry.js';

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
