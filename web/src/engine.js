// The converter's own code, compiled to WebAssembly, and the records it
// hands the page.

/**
 * @typedef {import('./picture-plan.js').Picture} Picture
 * @typedef {{ severity: object, placed: boolean, line: number, column: number, offset: number, message: string,
 *   notes: DiagnosticRecord[] }} DiagnosticRecord
 * @typedef {{ number: number, x: number, y: number, width: number, height: number }} MonitorRecord
 * @typedef {{ group: number, monitor: number, x: string, y: string, width: string, height: string,
 *   offset: number, length: number }} WindowRecord
 * @typedef {{ group: number, text: string }} SectionRecord
 * @typedef {{ read: boolean, error: string, number: number, width: number, height: number, placed: boolean,
 *   x: number, y: number }} MonitorOptionRecord
 * @typedef {{ geometryError?: string, errors: number, warnings: number, diagnostics: DiagnosticRecord[],
 *   report: string, gridBytes: number | null, monitors: MonitorRecord[], windows: WindowRecord[],
 *   picture: Picture | null }} Inspection
 * @typedef {{ Error: object, Warning: object, Note: object }} Severities
 * @typedef {{
 *   inspect(bytes: Uint8Array, geometry: string, name: string): Inspection,
 *   gridText(): string | null,
 *   gridHead(maxBytes: number): string | null,
 *   shownGridSections(): SectionRecord[],
 * }} EditorSession one document: its last result and the grid files behind it
 * @typedef {EditorSession & {
 *   readMonitorOption(text: string): MonitorOptionRecord,
 *   version(): string,
 *   Severity: Severities,
 * }} Engine
 */

/**
 * Loads the module beside the page's script, with a session for the page's document.
 * @returns {Promise<Engine>}
 */
export async function loadEngine() {
  const { default: createTessary } = await import('./tessary_editor.mjs');
  const module = await createTessary({ locateFile: (/** @type {string} */ file) => new URL(file, import.meta.url).href });
  const session = new module.EditorSession();
  return {
    inspect: (bytes, geometry, name) => session.inspect(bytes, geometry, name),
    gridText: () => session.gridText(),
    gridHead: (maxBytes) => session.gridHead(maxBytes),
    shownGridSections: () => session.shownGridSections(),
    readMonitorOption: (text) => module.readMonitorOption(text),
    version: () => module.version(),
    Severity: module.Severity,
  };
}
