// The monitor panel: a size and an origin for each monitor the description
// names. A few monitors get a row each; more get one row and a choice of the
// monitor it sets, so that the panel stays small at any count.
import { byId } from './dom.js';
import { presetOf, presets, settingOf } from './geometry.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('./engine.js').MonitorRecord} MonitorRecord
 */

// Above this many monitors the panel shows one row.
export const rowsShown = 4;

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
 * @param {() => void} changed called as a field changes the monitor's setting
 * @param {HTMLElement} [chooser] shown in place of the row's legend
 */
function monitorRow(state, monitor, changed, chooser) {
  const setting = state.monitorSettings.get(monitor.number) ?? settingOf(monitor);
  const [width, height] = setting.size.split('x');
  const id = `monitor-${monitor.number}`;
  const row = document.createElement('fieldset');
  row.className = 'monitor';
  row.dataset.monitor = String(monitor.number);
  const legend = document.createElement('legend');
  if (chooser) legend.append(chooser);
  else legend.textContent = `Monitor ${monitor.number}`;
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
  const read = () => ({ size: `${fields.width.value.trim()}x${fields.height.value.trim()}`, x: fields.x.value.trim(), y: fields.y.value.trim() });
  preset.addEventListener('change', () => {
    if (preset.value !== 'custom') [fields.width.value, fields.height.value] = preset.value.split('x');
    state.monitorSettings.set(monitor.number, read());
    changed();
  });
  for (const input of Object.values(fields)) {
    input.addEventListener('input', () => {
      const setting = read();
      preset.value = presetOf(setting.size);
      state.monitorSettings.set(monitor.number, setting);
      changed();
    });
  }
  return row;
}

/**
 * One row for many monitors, with a choice of the monitor it sets.
 * @param {PageState} state
 * @param {ReadonlyArray<MonitorRecord>} monitors
 * @param {() => void} changed
 */
function compactPanel(state, monitors, changed) {
  const choice = document.createElement('select');
  choice.id = 'monitor-choice';
  choice.setAttribute('aria-label', `Monitor to set, of ${monitors.length}`);
  for (const m of monitors) choice.add(new Option(`Monitor ${m.number}`, String(m.number)));
  const show = () => {
    const monitor = monitors[choice.selectedIndex];
    const row = monitorRow(state, monitor, changed, choice);
    byId('monitors').replaceChildren(row);
    choice.focus();
  };
  choice.addEventListener('change', show);
  const row = monitorRow(state, monitors[0], changed, choice);
  return row;
}

/**
 * Shows the monitor panel for the monitors of a result, keeping it while the monitors stay the same.
 * @param {PageState} state
 * @param {ReadonlyArray<MonitorRecord>} monitors
 * @param {() => void} changed
 */
export function showMonitors(state, monitors, changed) {
  const panel = byId('monitors');
  const wanted = monitors.map((m) => m.number).join();
  if (panel.dataset.monitors === wanted && panel.childElementCount > 0) return;
  panel.dataset.monitors = wanted;
  if (monitors.length > rowsShown) panel.replaceChildren(compactPanel(state, monitors, changed));
  else panel.replaceChildren(...monitors.map((m) => monitorRow(state, m, changed)));
}

/** Takes the rows away, so that the next result sets them anew. */
export function clearMonitors() {
  const panel = byId('monitors');
  panel.replaceChildren();
  delete panel.dataset.monitors;
}
