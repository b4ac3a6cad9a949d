// The converter's module as the served site loads it: beside the worker's script.

export async function createEngineModule() {
  const { default: createTessary } = await import('./tessary_editor.mjs');
  return createTessary({ locateFile: (/** @type {string} */ file) => new URL(file, import.meta.url).href });
}
