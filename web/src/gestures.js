// Editing from the picture: a press selects a window by moving the cursor to
// its element; buttons and bare keys split, merge, delete and add. Each
// gesture is one change of the text, kept apart in its history: one undo
// step. Keys are taken in order, each once the page shows the text the one
// before it left, so that none is dropped while the module works.
import { isolateHistory, redo, undo } from '@codemirror/commands';
import { EditorSelection } from '@codemirror/state';

import { byId, notify } from './dom.js';
import { childSizes, edgeAmounts } from './edge-weights.js';
import { listenToDrags, readoutText } from './edge-drag.js';
import { edgeBeside, moveEdge } from './edges.js';
import { addMonitor, deleteElement, splitWindow } from './layout-edits.js';
import { neighbourWindow } from './lookup.js';
import { byteOffsetOf } from './text-offsets.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('@codemirror/view').EditorView} EditorView
 * @typedef {import('./layout-edits.js').EditResult} EditResult
 */

/** @param {PageState} state */
const editorOf = (state) => /** @type {EditorView} */ (state.editor);

/**
 * The selected window, the one the cursor is in, while the picture is the text's.
 * @param {PageState} state
 */
export function selectedWindow(state) {
  if (!state.current || state.current !== state.shown) return null;
  const view = editorOf(state);
  const group = state.current.windows.groupAt(byteOffsetOf(view.state.doc.toString(), view.state.selection.main.head));
  return group === null ? null : state.current.windows.byGroup(group);
}

/**
 * Moves the cursor to a window's element, which selects it.
 * @param {PageState} state
 * @param {number} group
 */
function select(state, group) {
  const window = state.shown?.windows.byGroup(group);
  if (!window || state.current !== state.shown) return;
  const at = state.toPosition(window.offset);
  editorOf(state).dispatch({ selection: EditorSelection.cursor(at), scrollIntoView: true });
}

/**
 * Why the picture may not edit the text now, or null: it edits only a text it shows.
 * @param {PageState} state
 */
function editRefused(state) {
  if (state.current !== null && state.current === state.shown && state.current.errors === 0) return null;
  return 'The description has an error: the picture edits it again once it converts (Ctrl+Z takes back the last change).';
}

/**
 * @param {PageState} state
 * @param {(text: string, position: number) => EditResult} edit
 */
function editSelected(state, edit) {
  const refused = editRefused(state);
  if (refused !== null) return notify(refused, 'failed');
  const window = selectedWindow(state);
  if (!window) return notify('Select a window first: click it, or put the cursor in its WINDOW.', 'failed');
  const view = editorOf(state);
  const result = edit(view.state.doc.toString(), state.toPosition(window.offset));
  if ('refused' in result) return notify(result.refused, 'failed');
  view.dispatch({ changes: result.changes, selection: EditorSelection.cursor(result.select), userEvent: 'input', annotations: isolateHistory.of('full') });
}

/** How many parts a split makes, as chosen in the toolbar. */
const parts = () => Number(/** @type {HTMLSelectElement} */ (byId('split-parts')).value);

/** @param {PageState} state */
const splitSideBySide = (state) => editSelected(state, (text, at) => splitWindow(text, at, 'hstack', parts()));
/** @param {PageState} state */
const splitAboveBelow = (state) => editSelected(state, (text, at) => splitWindow(text, at, 'vstack', parts()));
/** @param {PageState} state */
const deleteSelected = (state) => editSelected(state, (text, at) => deleteElement(text, at));
/** @param {PageState} state */
const mergeSelected = (state) => editSelected(state, (text, at) => deleteElement(text, at, { merged: true }));

/** @param {PageState} state */
function addMonitorClause(state) {
  const refused = editRefused(state);
  if (refused !== null) return notify(refused, 'failed');
  const view = editorOf(state);
  const text = view.state.doc.toString();
  const change = addMonitor(text, state.current?.monitors.map((m) => m.number) ?? []);
  view.dispatch({ changes: change, selection: EditorSelection.cursor(change.from + change.insert.indexOf('WINDOW')), userEvent: 'input', annotations: isolateHistory.of('full') });
}

/**
 * Moves the selected window's right or bottom edge by step pixels, exactly.
 * @param {PageState} state
 * @param {'x' | 'y'} axis
 * @param {number} step
 */
function stepEdge(state, axis, step) {
  const refused = editRefused(state);
  if (refused !== null) return notify(refused, 'failed');
  const selected = selectedWindow(state);
  if (!selected) return notify('Select a window first: click it, or put the cursor in its WINDOW.', 'failed');
  const edge = edgeBeside(state, selected.group, axis, 'end');
  if (!edge) return notify('The selected window has no edge to move that way: its side is the monitor\'s.', 'failed');
  const amounts = edgeAmounts(edge.amounts, edge.index, edge.extent, edge.sizes[edge.index] + step);
  if (amounts !== null) {
    const sizes = childSizes(edge.extent, amounts);
    byId('readout').textContent = readoutText(sizes[edge.index], sizes[edge.index + 1], null);
  }
  moveEdge(state, edge, amounts);
}

/**
 * Moves the selection to the window next to it, or selects the first one.
 * @param {PageState} state
 * @param {'left' | 'right' | 'up' | 'down'} direction
 */
function selectNext(state, direction) {
  const selected = selectedWindow(state);
  const windows = state.current?.windows;
  if (!windows || windows.count === 0 || state.current !== state.shown) return;
  const next = selected ? neighbourWindow(windows, selected.group, direction) : windows.window(0).group;
  if (next !== null) select(state, next);
}

const arrows = /** @type {const} */ ({ ArrowLeft: 'left', ArrowRight: 'right', ArrowUp: 'up', ArrowDown: 'down' });

/**
 * What a key does in the picture, or null where it is left to the browser.
 * @param {PageState} state
 * @param {KeyboardEvent} event
 * @returns {(() => void) | null}
 */
function keyGesture(state, event) {
  const view = editorOf(state);
  const command = event.ctrlKey || event.metaKey;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  if (command && !event.altKey) {
    // The text's own history, from the picture too.
    if (key === 'z' && !event.shiftKey) return () => { undo(view); };
    if ((key === 'z' && event.shiftKey) || (key === 'y' && !event.shiftKey)) return () => { redo(view); };
    return null;
  }
  const direction = arrows[/** @type {keyof typeof arrows} */ (event.key)];
  if (direction && event.shiftKey && !command) {
    const axis = direction === 'left' || direction === 'right' ? 'x' : 'y';
    const step = (direction === 'left' || direction === 'up' ? -1 : 1) * (event.altKey ? 1 : 10);
    return () => stepEdge(state, axis, step);
  }
  if (event.altKey || event.shiftKey) return null;
  if (direction) return () => selectNext(state, direction);
  if (/^[2-9]$/.test(key)) {
    return () => {
      /** @type {HTMLSelectElement} */ (byId('split-parts')).value = key;
      notify(`H and V now split into ${key} windows.`, 'done');
    };
  }
  const gestures = { h: splitSideBySide, v: splitAboveBelow, j: mergeSelected, Delete: deleteSelected, Backspace: deleteSelected, m: addMonitorClause };
  const gesture = gestures[/** @type {keyof typeof gestures} */ (key)];
  return gesture ? () => gesture(state) : null;
}

/**
 * @param {PageState} state
 * @param {(state: PageState) => Promise<void>} settled resolves once the page shows the text as it is
 */
export function listenToGestures(state, settled) {
  // Each gesture waits for the one before it, and for the page to show what it left.
  let queue = Promise.resolve();
  /** @param {() => void} gesture */
  const inTurn = (gesture) => {
    queue = queue.then(() => settled(state)).then(gesture).catch((/** @type {unknown} */ error) => {
      notify(`The gesture failed: ${error instanceof Error ? error.message : String(error)}`, 'failed');
    });
  };
  const picture = byId('picture');
  picture.addEventListener('keydown', (event) => {
    const gesture = keyGesture(state, event);
    if (gesture === null) return;
    event.preventDefault();
    inTurn(gesture);
  });
  listenToDrags(state, (group) => select(state, group));
  /** @type {Array<[string, (state: PageState) => void]>} */
  const buttons = [['split-h', splitSideBySide], ['split-v', splitAboveBelow], ['merge', mergeSelected], ['delete', deleteSelected],
    ['add-monitor', addMonitorClause]];
  for (const [id, gesture] of buttons) byId(id).addEventListener('click', () => inTurn(() => gesture(state)));
}
