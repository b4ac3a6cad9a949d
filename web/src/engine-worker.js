// The converter's module in a worker of its own, so that the page never waits
// for it. Each message { id, call, args } is answered by { id, value }, or by
// { id, stopped } once the module has trapped: its memory may then be
// corrupt, so the worker takes no further calls and the page starts another.

/**
 * @typedef {{ id: number, call: string, args: unknown[] }} Call
 */

import { createEngineModule } from './engine-module.js';

const started = (async () => {
  const module = await createEngineModule();
  return { module, session: new module.EditorSession() };
})();

/**
 * @param {any} module
 * @param {any} severity
 */
function severityName(module, severity) {
  return severity === module.Severity.Error ? 'error' : severity === module.Severity.Warning ? 'warning' : 'note';
}

/**
 * The module's records with their severities as names, which a message can carry.
 * @param {any} module
 * @param {any[]} diagnostics
 * @returns {any[]}
 */
function namedSeverities(module, diagnostics) {
  return diagnostics.map((d) => ({ ...d, severity: severityName(module, d.severity), notes: namedSeverities(module, d.notes) }));
}

/** @type {Record<string, (engine: { module: any, session: any }, ...args: any[]) => unknown>} */
const calls = {
  inspect({ module, session }, bytes, geometry, name, headBytes) {
    const result = session.inspect(bytes, geometry, name);
    if (result.geometryError !== undefined) return result;
    return { ...result, diagnostics: namedSeverities(module, result.diagnostics), gridHead: session.gridHead(headBytes) };
  },
  gridText: ({ session }) => session.gridText(),
  shownGridSections: ({ session }) => session.shownGridSections(),
  readMonitorOption: ({ module }, text) => module.readMonitorOption(text),
  formatted: ({ module }, bytes, keywordCase) => module.formatted(bytes, keywordCase),
  version: ({ module }) => module.version(),
};

let stopped = false;

self.addEventListener('message', async (/** @type {MessageEvent<Call>} */ event) => {
  const { id, call, args } = event.data;
  if (stopped) return self.postMessage({ id, stopped: 'the converter stopped before' });
  let engine;
  try {
    engine = await started;
  } catch (error) {
    return self.postMessage({ id, failed: error instanceof Error ? error.message : String(error) });
  }
  try {
    self.postMessage({ id, value: calls[call](engine, ...args) });
  } catch (error) {
    stopped = true;
    self.postMessage({ id, stopped: error instanceof Error ? error.message : String(error) });
  }
});
