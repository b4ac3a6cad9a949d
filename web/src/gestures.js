// Editing from the picture: a click selects a window by moving the cursor to
// its element; buttons and keys split, delete and add. Each gesture is one
// change of the text, and so one undo step.
import { EditorSelection } from '@codemirror/state';

import { byId, notify } from './dom.js';
import { addMonitor, deleteElement, splitWindow } from './layout-edits.js';
import { neighbourWindow, windowAt } from './lookup.js';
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
  const group = windowAt(state.current.windows, byteOffsetOf(view.state.doc.toString(), view.state.selection.main.head));
  return group === null ? null : state.current.windows.find((w) => w.group === group) ?? null;
}

/**
 * Moves the cursor to a window's element, which selects it.
 * @param {PageState} state
 * @param {number} group
 */
function select(state, group) {
  const window = state.shown?.windows.find((w) => w.group === group);
  if (!window || state.current !== state.shown) return;
  const at = state.toPosition(window.offset);
  editorOf(state).dispatch({ selection: EditorSelection.cursor(at), scrollIntoView: true });
}

/**
 * @param {PageState} state
 * @param {(text: string, position: number) => EditResult} edit
 */
function editSelected(state, edit) {
  const window = selectedWindow(state);
  if (!window) return notify('Select a window first: click it, or put the cursor in its WINDOW.', 'failed');
  const view = editorOf(state);
  const result = edit(view.state.doc.toString(), state.toPosition(window.offset));
  if ('refused' in result) return notify(result.refused, 'failed');
  view.dispatch({ changes: result.change, selection: EditorSelection.cursor(result.change.from), userEvent: 'input' });
}

/** @param {PageState} state */
export function splitSideBySide(state) {
  editSelected(state, (text, at) => splitWindow(text, at, 'hstack'));
}

/** @param {PageState} state */
export function splitAboveBelow(state) {
  editSelected(state, (text, at) => splitWindow(text, at, 'vstack'));
}

/** @param {PageState} state */
export function deleteSelected(state) {
  editSelected(state, deleteElement);
}

/** @param {PageState} state */
export function addMonitorClause(state) {
  const view = editorOf(state);
  const text = view.state.doc.toString();
  const numbers = state.current?.monitors.map((m) => m.number) ?? [];
  const change = addMonitor(text, numbers);
  view.dispatch({ changes: change, selection: EditorSelection.cursor(change.from + change.insert.indexOf('WINDOW')), userEvent: 'input' });
}

const arrows = /** @type {const} */ ({ ArrowLeft: 'left', ArrowRight: 'right', ArrowUp: 'up', ArrowDown: 'down' });

/** @param {PageState} state */
export function listenToGestures(state) {
  const picture = byId('picture');
  picture.addEventListener('click', (event) => {
    const target = /** @type {Element} */ (event.target).closest('[data-group]');
    const group = target?.getAttribute('data-group');
    if (group) select(state, Number(group));
  });
  picture.addEventListener('keydown', (event) => {
    const direction = arrows[/** @type {keyof typeof arrows} */ (event.key)];
    if (direction) {
      const window = selectedWindow(state) ?? state.current?.windows[0];
      if (!window) return;
      const next = selectedWindow(state) ? neighbourWindow(state.current?.windows ?? [], window.group, direction) : window.group;
      if (next !== null) select(state, next);
    } else if (event.key === 'h' || event.key === 'H') {
      splitSideBySide(state);
    } else if (event.key === 'v' || event.key === 'V') {
      splitAboveBelow(state);
    } else if (event.key === 'Delete' || event.key === 'Backspace') {
      deleteSelected(state);
    } else if (event.key === 'm' || event.key === 'M') {
      addMonitorClause(state);
    } else {
      return;
    }
    event.preventDefault();
  });
  byId('split-h').addEventListener('click', () => splitSideBySide(state));
  byId('split-v').addEventListener('click', () => splitAboveBelow(state));
  byId('delete').addEventListener('click', () => deleteSelected(state));
  byId('add-monitor').addEventListener('click', () => addMonitorClause(state));
}
