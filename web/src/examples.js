// The project's examples, each with the monitors the README draws it on.
import { byId } from './dom.js';

/**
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
 * @param {(layout: { text: string, name: string, monitors: string }) => Promise<void>} open
 * @returns {Promise<Example[]>}
 */
export async function loadExamples(open) {
  const examples = await exampleList();
  const menu = /** @type {HTMLSelectElement} */ (byId('examples'));
  for (const example of examples) menu.add(new Option(example.name, example.name));
  menu.addEventListener('change', async () => {
    const example = examples.find((e) => e.name === menu.value);
    menu.value = '';
    if (!example) return;
    await open({ text: await exampleText(example.name), name: example.name, monitors: example.monitors.join(';') });
  });
  return examples;
}
