// The live layout editor: every change of the description or of a monitor is
// run through the converter's own code, and the picture, the diagnostics and
// the grid file follow it.
import { showDiagnostics, showStatus } from './diagnostics.js';
import { byId } from './dom.js';
import { copyGrid, copyLink, downloadGrid } from './downloads.js';
import { createEditor, markText, replaceText } from './editor.js';
import { loadEngine } from './engine.js';
import { loadExamples } from './examples.js';
import { geometryText } from './geometry.js';
import { showGrid, showSection } from './grid-panel.js';
import { windowAt } from './lookup.js';
import { clearMonitors, showMonitors } from './monitors.js';
import { rememberSoon, startingText } from './persistence.js';
import { markWindow, showPicture, showWindowList } from './picture.js';
import { createState } from './state.js';
import { byteOffsetOf, byteOffsets } from './text-offsets.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('@codemirror/view').EditorView} EditorView
 */

/** @param {PageState} state */
function refresh(state) {
  const editor = /** @type {EditorView} */ (state.editor);
  const text = editor.state.doc.toString();
  const bytes = new TextEncoder().encode(text);
  const result = state.engine.inspect(bytes, geometryText(state.monitorSettings), `${state.layoutName}.stack`);
  if (result.geometryError !== undefined) {
    showStatus(result.geometryError, 'refused');
    return;
  }
  state.current = result;
  state.currentBytes = bytes;
  state.toPosition = byteOffsets(text, bytes);
  showDiagnostics(state, result);
  showGrid(state, result);
  if (result.picture !== null) {
    state.shown = result;
    state.sections = null;
    showPicture(state, result.picture);
    showWindowList(result.windows);
    showMonitors(state, result.monitors, () => refresh(state));
  }
  rememberSoon(state, text);
  document.body.dataset.updates = String(Number(document.body.dataset.updates ?? 0) + 1);
}

/**
 * Points at a window: marked in the picture and the list, its section shown,
 * and its element marked while the text is the one the picture shows.
 * @param {PageState} state
 * @param {string | null} group
 */
function pointAt(state, group) {
  const editor = /** @type {EditorView} */ (state.editor);
  markWindow(group);
  const found = group === null ? undefined : state.shown?.windows.find((w) => String(w.group) === group);
  showSection(state, found ? group : null);
  const marked = found && state.shown === state.current;
  markText(editor, marked ? { from: state.toPosition(found.offset), to: state.toPosition(found.offset + found.length) } : null);
}

/**
 * @param {PageState} state
 * @param {EditorView} view
 */
function markWindowAtCursor(state, view) {
  if (!state.current || state.current !== state.shown) return markWindow(null);
  const offset = byteOffsetOf(view.state.doc.toString(), view.state.selection.main.head);
  markWindow(windowAt(state.current.windows, offset));
}

/** @param {PageState} state */
function listen(state) {
  /** @param {Event} event @param {string} selector */
  const groupAt = (event, selector) => {
    const target = /** @type {Element} */ (event.target).closest(selector);
    return target instanceof HTMLElement || target instanceof SVGElement ? target.dataset.group ?? null : null;
  };
  const picture = byId('picture');
  picture.addEventListener('mouseover', (event) => {
    const group = groupAt(event, '[data-group]');
    if (group !== null) pointAt(state, group);
  });
  picture.addEventListener('mouseleave', () => pointAt(state, null));
  byId('windows').addEventListener('mouseover', (event) => {
    const group = groupAt(event, 'li[data-group]');
    if (group !== null) pointAt(state, group);
  });
  byId('download').addEventListener('click', () => downloadGrid(state));
  byId('copy').addEventListener('click', () => copyGrid(state));
  byId('share').addEventListener('click', copyLink);
}

async function main() {
  const state = createState(await loadEngine());
  byId('version').textContent = `Tessary ${state.engine.version()}`;
  /** @param {string} text */
  const open = (text) => {
    clearMonitors();
    replaceText(/** @type {EditorView} */ (state.editor), text);
  };
  const examples = await loadExamples(state, open);
  let text = startingText();
  if (text === null) {
    text = await (await fetch('examples/sidebar.stack')).text();
    state.layoutName = 'sidebar';
  }
  state.editor = createEditor(byId('editor'), text, {
    changed: () => refresh(state),
    cursorMoved: (view) => markWindowAtCursor(state, view),
  });
  listen(state);
  refresh(state);
  document.body.dataset.ready = 'true';
  document.body.dataset.examples = String(examples.length);
}

main().catch((/** @type {unknown} */ error) => {
  showStatus(`The editor could not start: ${error instanceof Error ? error.message : String(error)}`, 'refused');
  document.body.dataset.failed = 'true';
});
