// The project's examples, each with the monitors the README draws it on.
import { byId, notify } from './dom.js';
import { settingOfOption } from './geometry.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {{ name: string, monitors: string[] }} Example each monitor a --monitor value
 */

/**
 * Fills the examples menu; choosing one opens it with its monitors.
 * @param {PageState} state
 * @param {(text: string, name: string) => void} open replaces the description and its name
 * @returns {Promise<Example[]>}
 */
export async function loadExamples(state, open) {
  /** @type {Example[]} */
  const examples = await (await fetch('examples/index.json')).json();
  const menu = /** @type {HTMLSelectElement} */ (byId('examples'));
  for (const example of examples) menu.add(new Option(example.name, example.name));
  menu.addEventListener('change', async () => {
    const example = examples.find((e) => e.name === menu.value);
    if (!example) return;
    const text = await (await fetch(`examples/${example.name}.stack`)).text();
    state.monitorSettings.clear();
    for (const value of example.monitors) {
      const option = await state.engine.readMonitorOption(value);
      if (option.read) state.monitorSettings.set(option.number, settingOfOption(option));
      else notify(`The example's monitor ${value} is not used: ${option.error}`, 'failed');
    }
    open(text, example.name);
    menu.value = '';
  });
  return examples;
}
