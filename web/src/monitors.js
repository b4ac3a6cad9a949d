// The monitor panel: a size and an origin for each monitor the description names.
import { byId } from './dom.js';
import { presetOf, presets, settingOf } from './geometry.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('./engine.js').MonitorRecord} MonitorRecord
 */

/**
 * @param {string} text
 * @param {HTMLElement} control
 */
function labelled(text, control) {
  const label = document.createElement('label');
  label.append(`${text} `, control);
  return label;
}

/**
 * @param {string} id
 * @param {string} value
 * @param {Record<string, string>} attributes
 */
function numberField(id, value, attributes) {
  const input = document.createElement('input');
  input.id = id;
  input.type = 'number';
  for (const [name, v] of Object.entries(attributes)) input.setAttribute(name, v);
  input.value = value;
  return input;
}

/**
 * @param {PageState} state
 * @param {MonitorRecord} monitor
 * @param {() => void} changed called once a field changes the monitor's setting
 */
function monitorRow(state, monitor, changed) {
  const setting = state.monitorSettings.get(monitor.number) ?? settingOf(monitor);
  const [width, height] = setting.size.split('x');
  const id = `monitor-${monitor.number}`;
  const row = document.createElement('fieldset');
  row.className = 'monitor';
  row.dataset.monitor = String(monitor.number);
  const legend = document.createElement('legend');
  legend.textContent = `Monitor ${monitor.number}`;
  const preset = document.createElement('select');
  preset.id = `${id}-preset`;
  for (const size of [...presets, 'custom']) preset.add(new Option(size === '1080x1920' ? '1080x1920 upright' : size, size));
  preset.value = presetOf(setting.size);
  const side = { min: '1', max: '1000000' };
  const fields = {
    width: numberField(`${id}-width`, width, side),
    height: numberField(`${id}-height`, height, side),
    x: numberField(`${id}-x`, setting.x, { placeholder: 'auto' }),
    y: numberField(`${id}-y`, setting.y, { placeholder: 'auto' }),
  };
  row.append(legend, labelled('Size', preset), labelled('Width', fields.width), labelled('Height', fields.height),
    labelled('X', fields.x), labelled('Y', fields.y));
  const read = () => ({ size: `${fields.width.value}x${fields.height.value}`, x: fields.x.value.trim(), y: fields.y.value.trim() });
  preset.addEventListener('change', () => {
    if (preset.value !== 'custom') [fields.width.value, fields.height.value] = preset.value.split('x');
    state.monitorSettings.set(monitor.number, read());
    changed();
  });
  for (const input of Object.values(fields)) {
    input.addEventListener('change', () => {
      const setting = read();
      preset.value = presetOf(setting.size);
      state.monitorSettings.set(monitor.number, setting);
      changed();
    });
  }
  return row;
}

/**
 * Shows a row for each monitor of the result, keeping the rows while the monitors stay the same.
 * @param {PageState} state
 * @param {ReadonlyArray<MonitorRecord>} monitors
 * @param {() => void} changed
 */
export function showMonitors(state, monitors, changed) {
  const panel = byId('monitors');
  const shown = [...panel.querySelectorAll('fieldset')].map((f) => Number(f.dataset.monitor));
  const wanted = monitors.map((m) => m.number);
  if (shown.join() === wanted.join()) return;
  panel.replaceChildren(...monitors.map((m) => monitorRow(state, m, changed)));
}

/** Takes the rows away, so that the next result sets them anew. */
export function clearMonitors() {
  byId('monitors').replaceChildren();
}
