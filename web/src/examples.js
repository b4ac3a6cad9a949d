// The project's examples, each with the monitors the README draws it on.
import { byId, notify } from './dom.js';
import { settingOfOption } from './geometry.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {{ name: string, monitors: string[] }} Example each monitor a --monitor value
 */

// The page that is one file holds the examples in #examples-data, as
// { list, texts }; the served site has them in its examples folder.
const inlined = () => {
  const data = document.getElementById('examples-data');
  return data === null ? null : /** @type {{ list: Example[], texts: Record<string, string> }} */ (JSON.parse(data.textContent ?? ''));
};

/** @returns {Promise<Example[]>} */
async function exampleList() {
  return inlined()?.list ?? (await fetch('examples/index.json')).json();
}

/**
 * The text of an example.
 * @param {string} name
 * @returns {Promise<string>}
 */
export async function exampleText(name) {
  const texts = inlined()?.texts;
  return texts ? texts[name] ?? '' : (await fetch(`examples/${name}.stack`)).text();
}

/**
 * Fills the examples menu; choosing one opens it with its monitors.
 * @param {PageState} state
 * @param {(text: string, name: string) => void} open replaces the description and its name
 * @returns {Promise<Example[]>}
 */
export async function loadExamples(state, open) {
  const examples = await exampleList();
  const menu = /** @type {HTMLSelectElement} */ (byId('examples'));
  for (const example of examples) menu.add(new Option(example.name, example.name));
  menu.addEventListener('change', async () => {
    const example = examples.find((e) => e.name === menu.value);
    if (!example) return;
    const text = await exampleText(example.name);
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
