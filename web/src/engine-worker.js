// The converter's module in a worker of its own, so that the page never waits
// for it. Each message { id, call, args } is answered by { id, value }, or by
// { id, stopped } once the module has trapped: its memory may then be
// corrupt, so the worker takes no further calls and the page starts another.
// The worker keeps the pictures it handed out, so that it can send the page
// only what changed since the one the page shows.

/**
 * @typedef {{ id: number, call: string, args: unknown[] }} Call
 */

import { createEngineModule } from './engine-module.js';
import { pictureUpdate } from './picture-plan.js';
import { columnBuffers, windowColumns } from './window-table.js';
import { windowTexts, windowsListed } from './wording.js';

/**
 * @typedef {import('./picture-plan.js').Picture} Picture
 */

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

/**
 * The pictures the page may show, by number: the one it last said it shows
 * and the newest; and the newest's number.
 * @type {Map<number, Picture>}
 */
let pictures = new Map();
let newestPicture = 0;

/**
 * The picture as an update of the one numbered drawn, which the page shows.
 * @param {Picture} picture
 * @param {number | null} drawn
 */
function numberedUpdate(picture, drawn) {
  const base = drawn === null ? undefined : pictures.get(drawn);
  const id = ++newestPicture;
  pictures = new Map(base === undefined ? [[id, picture]] : [[/** @type {number} */ (drawn), base], [id, picture]]);
  return { id, ...pictureUpdate(base ?? null, picture) };
}

/** @type {Record<string, (engine: { module: any, session: any }, ...args: any[]) => unknown>} */
const calls = {
  inspect({ module, session }, bytes, geometry, name, headBytes, drawn) {
    const result = session.inspect(bytes, geometry, name);
    if (result.geometryError !== undefined) return result;
    return {
      ...result,
      diagnostics: namedSeverities(module, result.diagnostics),
      gridHead: session.gridHead(headBytes),
      windows: windowColumns(result.windows),
      listed: windowTexts(result.windows, windowsListed),
      picture: result.picture === null ? null : numberedUpdate(result.picture, drawn),
    };
  },
  gridText: ({ session }) => session.gridText(),
  shownGridSections: ({ session }) => session.shownGridSections(),
  readMonitorOption: ({ module }, text) => module.readMonitorOption(text),
  formatted: ({ module }, bytes, keywordCase) => module.formatted(bytes, keywordCase),
  importedGrid: ({ module }, bytes, name) => {
    const result = module.importedGrid(bytes, name);
    return { ...result, diagnostics: namedSeverities(module, result.diagnostics) };
  },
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
    const value = /** @type {any} */ (calls[call](engine, ...args));
    self.postMessage({ id, value }, { transfer: value?.windows ? columnBuffers(value.windows) : [] });
  } catch (error) {
    stopped = true;
    self.postMessage({ id, stopped: error instanceof Error ? error.message : String(error) });
  }
});
