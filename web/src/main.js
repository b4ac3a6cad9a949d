// The live layout editor: every change of the description or of a monitor is
// run through the converter's own code, in a worker, and the picture, the
// diagnostics and the grid file follow it.
import { showDiagnostics, showStatus } from './diagnostics.js';
import { byId, notify, showText } from './dom.js';
import { copyGrid, copyLink, downloadDescription, downloadGrid } from './downloads.js';
import { createEditor, markText, replaceText } from './editor.js';
import { EngineStopped, loadEngine } from './engine.js';
import { exampleText, loadExamples } from './examples.js';
import { geometryText, overlappingMonitors, settingOfOption, settingsProblem } from './geometry.js';
import { showGrid, showSection } from './grid-panel.js';
import { clearMonitors, showMonitors } from './monitors.js';
import { listenToKeptLayouts, showKeptLayouts } from './kept-list.js';
import { keptLayout, keptLayouts, layoutAside, newTab, remember, setAside, startingLayout } from './persistence.js';
import { clearPicture, markWindow, pictureResized, showPicture, showSelected, showStale, showWindowList } from './picture.js';
import { listenToGestures } from './gestures.js';
import { createState } from './state.js';
import { byteOffsetOf, byteOffsets } from './text-offsets.js';
import { stoppedText } from './wording.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('./engine.js').Inspection} Inspection
 * @typedef {import('@codemirror/view').EditorView} EditorView
 */

/** @param {PageState} state */
const editorOf = (state) => /** @type {EditorView} */ (state.editor);

/** @param {PageState} state */
function countUpdate(state) {
  state.updates++;
  document.body.dataset.updates = String(state.updates);
  for (const resolve of state.settledWaiters.splice(0)) resolve();
}

/**
 * Shows what the checks said of the text, or the last good layout beside its error.
 * @param {PageState} state
 * @param {string} text
 * @param {Uint8Array} bytes
 * @param {Inspection} result
 */
function showResult(state, text, bytes, result) {
  state.current = result;
  state.currentBytes = bytes;
  state.toPosition = byteOffsets(text, bytes);
  showDiagnostics(state, result);
  showGrid(result);
  if (result.picture !== null) {
    state.shown = result;
    state.sections = null;
    showPicture(state, result.picture);
    showWindowList(result.windows, result.listed);
    showMonitors(state, result.monitors, () => refresh(state));
    showStale(null);
    markWindowAtCursor(state, editorOf(state));
    const overlaps = overlappingMonitors(result.monitors);
    byId('overlap').textContent = overlaps.length === 0 ? ''
      : `Monitors overlap, and their windows are drawn over each other: ${overlaps.map(([a, b]) => `${a} and ${b}`).join(', ')}.`;
  } else if (text.trim() === '') {
    // Nothing typed: nothing drawn, not the layout that was there before.
    state.shown = null;
    clearPicture(state);
    showWindowList(null, []);
    clearMonitors();
    showStale(null);
  } else if (state.shown !== null) {
    const error = result.diagnostics.find((d) => d.severity === 'error');
    showStale(error?.placed ? `line ${error.line}: ${error.message}` : error?.message ?? 'an error');
  }
}

/**
 * Brings the page up to the text as it is now. Keystrokes that come while the
 * module works are taken together: only the latest text is inspected next.
 * @param {PageState} state
 */
function refresh(state) {
  // Kept before the module sees it: whatever the module then does, the text is not lost.
  keepSoon(state);
  state.wanted++;
  if (state.working) return;
  state.working = true;
  inspectLatest(state)
    .catch((/** @type {unknown} */ error) => showStatus(`The page failed: ${error instanceof Error ? error.message : String(error)}`, 'refused'))
    .finally(() => { state.working = false; });
}

/** @param {PageState} state */
async function inspectLatest(state) {
  while (state.inspected < state.wanted) {
    const generation = state.wanted;
    const text = editorOf(state).state.doc.toString();
    const problem = settingsProblem(state.monitorSettings);
    if (problem !== null) {
      showStatus(problem, 'refused');
      state.inspected = generation;
      countUpdate(state);
      continue;
    }
    const bytes = new TextEncoder().encode(text);
    const geometry = geometryText(state.monitorSettings);
    let result;
    try {
      result = await state.engine.inspect(bytes, geometry, `${state.layoutName || 'layout'}.stack`, state.picture);
    } catch (error) {
      if (!(error instanceof EngineStopped)) throw error;
      state.current = null;
      // The next worker knows no picture: the next one is drawn whole.
      state.picture = null;
      showGrid(null);
      showStatus(stoppedText(error.message), 'refused');
      if (state.shown !== null) showStale('the converter stopped on this description');
      state.inspected = generation;
      countUpdate(state);
      continue;
    }
    state.inspected = generation;
    if (state.wanted !== generation) continue;  // typed on meanwhile: the newer text goes first
    if (result.geometryError !== undefined) showStatus(`The monitors are not usable: ${result.geometryError}`, 'refused');
    else showResult(state, text, bytes, result);
    countUpdate(state);
  }
}

/**
 * The layout as the page holds it now.
 * @param {PageState} state
 */
const layoutNow = (state) => ({ text: editorOf(state).state.doc.toString(), name: state.layoutName, monitors: geometryText(state.monitorSettings) });

/**
 * Keeps the layout as it is now.
 * @param {PageState} state
 */
async function keepNow(state) {
  clearTimeout(state.rememberTimer);
  state.rememberTimer = undefined;
  const said = await remember(layoutNow(state));
  // The same words set again would be announced again.
  showText(byId('kept'), said);
  await showKeptLayouts();
}

/**
 * Keeps the layout a moment after typing stops, so that keystrokes do not
 * wait for it; at once where the page is left before.
 * @param {PageState} state
 */
function keepSoon(state) {
  clearTimeout(state.rememberTimer);
  state.rememberTimer = setTimeout(() => keepNow(state), 300);
}

/**
 * Resolves once the page shows the text as it is now.
 * @param {PageState} state
 * @returns {Promise<void>}
 */
export function settled(state) {
  if (!state.working && state.inspected === state.wanted) return Promise.resolve();
  return new Promise((resolve) => state.settledWaiters.push(resolve));
}

/**
 * Points at a window: marked in the picture and the list, its section shown,
 * and its element marked while the text is the one the picture shows.
 * @param {PageState} state
 * @param {string | null} group
 */
function pointAt(state, group) {
  markWindow(group);
  const found = group === null ? null : state.shown?.windows.byGroup(Number(group)) ?? null;
  showSection(state, found ? group : null);
  const marked = found && state.shown === state.current;
  markText(editorOf(state), marked ? { from: state.toPosition(found.offset), to: state.toPosition(found.offset + found.length) } : null);
}

/**
 * @param {PageState} state
 * @param {EditorView} view
 */
function markWindowAtCursor(state, view) {
  if (!state.current || state.current !== state.shown) {
    showSelected(null);
    return markWindow(null);
  }
  const offset = byteOffsetOf(view.state.doc.toString(), view.state.selection.main.head);
  const group = state.current.windows.groupAt(offset);
  markWindow(group);
  showSelected(group);
}

/**
 * Reads the monitors kept with a layout into the page's settings.
 * @param {PageState} state
 * @param {string} monitors the geometry text
 * @returns {Promise<string[]>} what was wrong with the ones not read
 */
async function readMonitors(state, monitors) {
  state.monitorSettings.clear();
  const problems = [];
  for (const value of monitors.split(';').filter(Boolean)) {
    const option = await state.engine.readMonitorOption(value);
    if (option.read) state.monitorSettings.set(option.number, settingOfOption(option));
    else problems.push(`${value}: ${option.error}`);
  }
  return problems;
}

/** @param {PageState} state */
function listen(state) {
  /** @param {Event} event @param {string} selector */
  const groupAt = (event, selector) => {
    const target = /** @type {Element} */ (event.target).closest(selector);
    return target instanceof HTMLElement || target instanceof SVGElement ? target.dataset.group ?? null : null;
  };
  const picture = byId('picture');
  new ResizeObserver(([entry]) => pictureResized(entry.contentRect.width)).observe(picture);
  picture.addEventListener('mouseover', (event) => {
    const group = groupAt(event, '[data-group]');
    if (group !== null) pointAt(state, group);
  });
  picture.addEventListener('mouseleave', () => pointAt(state, null));
  byId('windows').addEventListener('mouseover', (event) => {
    const group = groupAt(event, 'li[data-group]');
    if (group !== null) pointAt(state, group);
  });
  byId('download').addEventListener('click', async () => { await settled(state); await downloadGrid(state); });
  byId('copy').addEventListener('click', async () => { await settled(state); await copyGrid(state); });
  byId('download-description').addEventListener('click', () => downloadDescription(state));
  byId('share').addEventListener('click', () => copyLink(layoutNow(state)));
  // A tab hidden may be closed without a word: what is pending is kept then.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && state.rememberTimer !== undefined) keepNow(state);
  });
  listenToKeptLayouts(async (record) => {
    const layout = await keptLayout(record);
    if (layout === null) return notify('That layout is no longer kept.', 'failed');
    await openLayout(state, layout, 'The kept layout is open');
  });
  byId('format').addEventListener('click', () => formatText(state));
  const gridInput = /** @type {HTMLInputElement} */ (byId('open-grid'));
  gridInput.addEventListener('change', async () => {
    const file = gridInput.files?.[0];
    gridInput.value = '';
    if (file !== undefined) await importGridFile(state, file);
  });
  // A grid file dropped anywhere is imported, before the text would take it as text.
  /** @param {DragEvent} event */
  const droppedGrid = (event) => [...(event.dataTransfer?.files ?? [])].find((f) => /\.grid$/i.test(f.name));
  window.addEventListener('dragover', (event) => {
    if ([...(event.dataTransfer?.items ?? [])].some((item) => item.kind === 'file')) event.preventDefault();
  }, true);
  window.addEventListener('drop', async (event) => {
    const file = droppedGrid(event);
    if (file === undefined) return;
    event.preventDefault();
    event.stopPropagation();
    await importGridFile(state, file);
  }, true);
  const name = /** @type {HTMLInputElement} */ (byId('layout-name'));
  name.addEventListener('input', () => {
    state.layoutName = name.value.trim();
    refresh(state);
  });
  byId('reopen-aside').addEventListener('click', async () => {
    const aside = await layoutAside();
    if (aside === null) return;
    await openLayout(state, aside, null);
    byId('aside').hidden = true;
    notify('The description kept before the link is open again.', 'done');
  });
}

/**
 * Lays the text out as tessary-preview --format does: only whitespace changes,
 * and the grid file stays the same. One change of the text, one undo step.
 * @param {PageState} state
 */
async function formatText(state) {
  const view = editorOf(state);
  const text = view.state.doc.toString();
  const formatted = await state.engine.formatted(new TextEncoder().encode(text), 'upper');
  if (formatted === null) {
    notify('The description has an error; it can be formatted once it converts.', 'failed');
  } else if (formatted === text) {
    notify('The description is formatted already.', 'done');
  } else {
    replaceText(view, formatted);
    notify('The description is formatted.', 'done');
  }
}

/**
 * Puts the description a grid file comes from in the text, as
 * tessary-preview --import writes it (one change of the text, one undo step),
 * or says why there is none.
 * @param {PageState} state
 * @param {File} file
 */
async function importGridFile(state, file) {
  const imported = await state.engine.importedGrid(new Uint8Array(await file.arrayBuffer()), file.name);
  if (imported.description === null) {
    const said = imported.diagnostics.map((d) =>
      `${file.name}:${d.placed ? `${d.line}:${d.column}:` : ''} ${d.severity}: ${d.message}`);
    notify(`${file.name} cannot be imported. ${said.join(' ')}`, 'failed');
    return;
  }
  const name = file.name.replace(/\.grid$/i, '');
  const { monitors } = layoutNow(state);
  await openLayout(state, { text: imported.description, name, monitors }, `The description of ${file.name} is in the editor`);
}

/**
 * Opens a layout in place of the one in the editor, as one undo step, with a
 * copy of the one it replaces kept in the list of kept layouts.
 * @param {PageState} state
 * @param {{ text: string, name: string, monitors: string }} layout
 * @param {string | null} done what the page says once it is open, before how to go back
 */
async function openLayout(state, layout, done) {
  const before = layoutNow(state);
  const replaced = before.text !== layout.text && before.text.trim() !== '';
  const keptAside = replaced && (await setAside(before));
  if (keptAside) await showKeptLayouts();
  const problems = await readMonitors(state, layout.monitors);
  state.layoutName = layout.name;
  /** @type {HTMLInputElement} */ (byId('layout-name')).value = layout.name;
  clearMonitors();
  // The same text again changes nothing in the editor: its name and monitors are taken in all the same.
  if (before.text === layout.text) refresh(state);
  else replaceText(editorOf(state), layout.text);
  if (problems.length > 0) return notify(`Monitors not used: ${problems.join('; ')}`, 'failed');
  if (done === null) return;
  const back = !replaced ? '' : keptAside ? ' Ctrl+Z brings the text before back, and "Kept layouts" holds a copy of it.'
    : ' Ctrl+Z brings the text before back; this browser would not keep a copy of it.';
  notify(`${done}.${back}`, 'done');
}

async function main() {
  const state = createState(await loadEngine());
  byId('version').textContent = `Tessary ${state.engine.version}`;
  const examples = await loadExamples((example) => openLayout(state, example, `The example ${example.name} is open`));
  const { layout, setAside: setAsideByLink } = await startingLayout();
  let text = layout?.text ?? null;
  if (layout !== null) {
    await readMonitors(state, layout.monitors);
    state.layoutName = layout.name;
  } else {
    text = await exampleText('sidebar');
    state.layoutName = 'sidebar';
  }
  /** @type {HTMLInputElement} */ (byId('layout-name')).value = state.layoutName;
  byId('aside').hidden = !setAsideByLink;
  const others = (await keptLayouts()).filter((entry) => entry.kind === 'another tab');
  if (others.length > 0 && newTab) {
    byId('offer').textContent = `"Kept layouts" also opens what ${others.length === 1 ? 'another tab' : `${others.length} other tabs`} kept.`;
  }
  await showKeptLayouts();
  state.editor = createEditor(byId('editor'), text ?? '', {
    changed: () => refresh(state),
    cursorMoved: (view) => markWindowAtCursor(state, view),
  });
  listen(state);
  listenToGestures(state, settled);
  refresh(state);
  await settled(state);
  document.body.dataset.ready = 'true';
  document.body.dataset.examples = String(examples.length);
}

main().catch((/** @type {unknown} */ error) => {
  showStatus(`The editor could not start: ${error instanceof Error ? error.message : String(error)}`, 'refused');
  document.body.dataset.failed = 'true';
});
