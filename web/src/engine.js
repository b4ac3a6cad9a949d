// The converter's own code, compiled to WebAssembly and run in a worker
// (engine-worker.js), and the records it hands the page. A module that traps
// is replaced by a fresh one; the call that trapped says so.

/**
 * @typedef {import('./picture-plan.js').NumberedPictureUpdate} NumberedPictureUpdate
 * @typedef {'error' | 'warning' | 'note'} SeverityName
 * @typedef {{ severity: SeverityName, placed: boolean, line: number, column: number, offset: number, message: string,
 *   notes: DiagnosticRecord[] }} DiagnosticRecord
 * @typedef {{ number: number, x: number, y: number, width: number, height: number }} MonitorRecord
 * @typedef {import('./window-table.js').WindowColumns} WindowColumns
 * @typedef {{ group: number, text: string }} SectionRecord
 * @typedef {{ description: string | null, diagnostics: DiagnosticRecord[] }} GridImport
 * @typedef {{ read: boolean, error: string, number: number, width: number, height: number, placed: boolean,
 *   x: number, y: number }} MonitorOptionRecord
 * @typedef {{ geometryError?: string, errors: number, warnings: number, diagnostics: DiagnosticRecord[],
 *   report: string, gridBytes: number | null, gridHead: string | null, monitors: MonitorRecord[],
 *   windows: WindowTable, listed: string[], picture: NumberedPictureUpdate | null }} Inspection listed: the
 *   window list's lines
 * @typedef {{
 *   inspect(bytes: Uint8Array, geometry: string, name: string, drawn: number | null): Promise<Inspection>,
 *   gridText(): Promise<string | null>,
 *   shownGridSections(): Promise<SectionRecord[]>,
 *   readMonitorOption(text: string): Promise<MonitorOptionRecord>,
 *   formatted(bytes: Uint8Array, keywordCase: string): Promise<string | null>,
 *   importedGrid(bytes: Uint8Array, name: string): Promise<GridImport>,
 *   version: string,
 * }} Engine
 */

import { WindowTable } from './window-table.js';

// Large layouts show the head of their grid file.
export const gridBytesShown = 32768;

/**
 * The worker's script: a module beside the page's, or, in the page that is
 * one file, the classic script it holds in #worker-source (a page opened from
 * disk may start no module worker).
 * @returns {{ url: URL, type: WorkerType }}
 */
function workerAddress() {
  const inlined = document.getElementById('worker-source');
  if (inlined === null) return { url: new URL('./engine-worker.js', import.meta.url), type: 'module' };
  return { url: new URL(URL.createObjectURL(new Blob([inlined.textContent ?? ''], { type: 'text/javascript' }))), type: 'classic' };
}

/** The module trapped on a call; the next call goes to a fresh one. */
export class EngineStopped extends Error {}

/**
 * Starts the module in a worker; resolves once it answers.
 * @param {{ url: URL, type: WorkerType }} script
 * @returns {Promise<Engine>}
 */
export async function loadEngine(script = workerAddress()) {
  /** @type {Worker} */
  let worker;
  let nextId = 0;
  /** @type {Map<number, { resolve: (value: any) => void, reject: (error: Error) => void }>} */
  const waiting = new Map();

  /** @param {Error} error */
  const failAll = (error) => {
    for (const { reject } of waiting.values()) reject(error);
    waiting.clear();
  };
  const start = () => {
    worker = new Worker(script.url, { type: script.type });
    worker.addEventListener('message', (event) => {
      const { id, value, stopped, failed } = event.data;
      const call = waiting.get(id);
      if (!call) return;
      waiting.delete(id);
      if (stopped !== undefined) {
        call.reject(new EngineStopped(stopped));
        failAll(new EngineStopped(stopped));
        worker.terminate();
        start();
      } else if (failed !== undefined) {
        call.reject(new Error(failed));
      } else {
        call.resolve(value);
      }
    });
    worker.addEventListener('error', (event) => {
      event.preventDefault();
      failAll(new Error(event.message || 'the converter\'s worker could not be loaded'));
    });
  };
  start();

  /**
   * @param {string} call
   * @param {unknown[]} args
   */
  const ask = (call, ...args) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject });
    worker.postMessage({ id, call, args });
  });
  const version = /** @type {string} */ (await ask('version'));
  return {
    inspect: async (bytes, geometry, name, drawn) => {
      const result = /** @type {any} */ (await ask('inspect', bytes, geometry, name, gridBytesShown, drawn));
      if (result.geometryError === undefined) result.windows = new WindowTable(/** @type {WindowColumns} */ (result.windows));
      return /** @type {Inspection} */ (result);
    },
    gridText: () => /** @type {Promise<string | null>} */ (ask('gridText')),
    shownGridSections: () => /** @type {Promise<SectionRecord[]>} */ (ask('shownGridSections')),
    readMonitorOption: (text) => /** @type {Promise<MonitorOptionRecord>} */ (ask('readMonitorOption', text)),
    formatted: (bytes, keywordCase) => /** @type {Promise<string | null>} */ (ask('formatted', bytes, keywordCase)),
    importedGrid: (bytes, name) => /** @type {Promise<GridImport>} */ (ask('importedGrid', bytes, name)),
    version,
  };
}
