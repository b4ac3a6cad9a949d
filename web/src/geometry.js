// The monitors as the page sets them, and the geometry text the module reads,
// each monitor as tessary-preview's --monitor takes it.

/**
 * A monitor's setting as its fields hold it: the size "WxH", and an origin
 * that is used only when both of its fields are given.
 * @typedef {{ size: string, x: string, y: string }} MonitorSetting
 */

export const presets = ['1920x1080', '2560x1440', '3440x1440', '3840x2160', '1080x1920'];

/** @param {string} value */
function signed(value) {
  return value.startsWith('-') ? value : `+${value}`;
}

/**
 * "1=1920x1080;2=1080x1920+1920+0", in the order of the settings.
 * @param {Map<number, MonitorSetting>} settings
 */
export function geometryText(settings) {
  return [...settings]
    .map(([number, s]) => `${number}=${s.size}${s.x !== '' && s.y !== '' ? signed(s.x) + signed(s.y) : ''}`)
    .join(';');
}

/**
 * The setting of a monitor as the module placed it: its size, and an origin
 * left to the arrangement.
 * @param {{ width: number, height: number }} monitor
 * @returns {MonitorSetting}
 */
export function settingOf(monitor) {
  return { size: `${monitor.width}x${monitor.height}`, x: '', y: '' };
}

/**
 * The setting a --monitor value read by the module gives.
 * @param {{ width: number, height: number, placed: boolean, x: number, y: number }} option
 * @returns {MonitorSetting}
 */
export function settingOfOption(option) {
  return {
    size: `${option.width}x${option.height}`,
    x: option.placed ? String(option.x) : '',
    y: option.placed ? String(option.y) : '',
  };
}

/**
 * The preset a size is, or 'custom'.
 * @param {string} size
 */
export function presetOf(size) {
  return presets.includes(size) ? size : 'custom';
}

// As the module takes them: sides up to a million pixels, origins within a billion of 0.
const largestSide = 1000000;
const farthestOrigin = 1000000000;

/**
 * What is wrong with the monitors as set in the page, in the page's words, or null.
 * @param {Map<number, MonitorSetting>} settings
 * @returns {string | null}
 */
export function settingsProblem(settings) {
  for (const [number, setting] of settings) {
    const [width, height] = setting.size.split('x');
    for (const [name, value] of [['width', width], ['height', height]]) {
      if (!/^[0-9]+$/.test(value ?? '') || Number(value) < 1 || Number(value) > largestSide) {
        return `Monitor ${number}'s ${name} must be a whole number of pixels from 1 to ${largestSide}.`;
      }
    }
    for (const [name, value] of [['X', setting.x], ['Y', setting.y]]) {
      if (value !== '' && (!/^-?[0-9]+$/.test(value) || Math.abs(Number(value)) > farthestOrigin)) {
        return `Monitor ${number}'s ${name} must be empty (beside the monitor before) or a whole number of pixels from -${farthestOrigin} to ${farthestOrigin}.`;
      }
    }
  }
  return null;
}

/**
 * The pairs of monitors that share pixels, as [a, b] numbers, at most limit of them.
 * @param {ReadonlyArray<{ number: number, x: number, y: number, width: number, height: number }>} monitors
 * @param {number} limit
 * @returns {Array<[number, number]>}
 */
export function overlappingMonitors(monitors, limit = 3) {
  const byLeft = [...monitors].sort((a, b) => a.x - b.x);
  /** @type {Array<[number, number]>} */
  const pairs = [];
  for (let i = 0; i < byLeft.length && pairs.length < limit; i++) {
    const a = byLeft[i];
    for (let j = i + 1; j < byLeft.length && byLeft[j].x < a.x + a.width && pairs.length < limit; j++) {
      const b = byLeft[j];
      if (b.y < a.y + a.height && a.y < b.y + b.height) pairs.push(a.number < b.number ? [a.number, b.number] : [b.number, a.number]);
    }
  }
  return pairs;
}
