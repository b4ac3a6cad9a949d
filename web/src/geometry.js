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
