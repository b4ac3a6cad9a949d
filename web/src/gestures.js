// Editing from the picture: a click selects a window by moving the cursor to
// its element; buttons and keys split, delete and add. Each gesture is one
// change of the text, kept apart in the history: one undo step.
import { isolateHistory } from '@codemirror/commands';
import { EditorSelection } from '@codemirror/state';

import { byId, notify } from './dom.js';
import { addMonitor, deleteElement, edgeChanges, elementAt, readLayout, splitWindow } from './layout-edits.js';
import { neighbourWindow } from './lookup.js';
import { byteOffsetOf } from './text-offsets.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('@codemirror/view').EditorView} EditorView
 * @typedef {import('./layout-edits.js').EditResult} EditResult
 * @typedef {import('./window-table.js').PlacedWindow} PlacedWindow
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
 * @param {PageState} state
 * @param {(text: string, position: number) => EditResult} edit
 */
function editSelected(state, edit) {
  const window = selectedWindow(state);
  if (!window) return notify('Select a window first: click it, or put the cursor in its WINDOW.', 'failed');
  const view = editorOf(state);
  const result = edit(view.state.doc.toString(), state.toPosition(window.offset));
  if ('refused' in result) return notify(result.refused, 'failed');
  view.dispatch({ changes: result.change, selection: EditorSelection.cursor(result.change.from), userEvent: 'input', annotations: isolateHistory.of('full') });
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
  view.dispatch({ changes: change, selection: EditorSelection.cursor(change.from + change.insert.indexOf('WINDOW')), userEvent: 'input', annotations: isolateHistory.of('full') });
}

/**
 * @typedef {import('./layout-edits.js').LayoutElement} LayoutElement
 * @typedef {{ first: LayoutElement, start: number, firstSize: number, secondSize: number, axis: 'x' | 'y' }} Edge
 */

/**
 * The extent along an axis of an element's windows, in the picture's pixels.
 * @param {LayoutElement} element
 * @param {Map<number, PlacedWindow>} windows by the text position of their element
 * @param {'x' | 'y'} axis
 */
function extent(element, windows, axis) {
  let from = Infinity;
  let to = -Infinity;
  const pending = [element];
  while (pending.length > 0) {
    const e = /** @type {LayoutElement} */ (pending.pop());
    if (e.kind !== 'window') pending.push(...e.children);
    const w = windows.get(e.start);
    if (e.kind === 'window' && w) {
      const start = axis === 'x' ? w.x : w.y;
      from = Math.min(from, start);
      to = Math.max(to, start + Math.max(0, axis === 'x' ? w.width : w.height));
    }
  }
  return { from, size: Math.max(0, to - from) };
}

/**
 * The edge of a stack at one side of a window: its right or bottom side
 * ('end') or its left or top side ('start'), or null where that side is a
 * monitor's edge.
 * @param {PageState} state
 * @param {number} group
 * @param {'x' | 'y'} axis
 * @param {'start' | 'end'} side
 * @returns {Edge | null}
 */
function edgeBeside(state, group, axis, side) {
  if (!state.current || state.current !== state.shown) return null;
  const text = editorOf(state).state.doc.toString();
  const clauses = readLayout(text);
  const window = state.current.windows.byGroup(group);
  let node = clauses && window ? elementAt(clauses, state.toPosition(window.offset)) : null;
  const kind = axis === 'x' ? 'hstack' : 'vstack';
  while (node?.parent) {
    const siblings = node.parent.children;
    const index = siblings.indexOf(node);
    if (node.parent.kind === kind && (side === 'end' ? index < siblings.length - 1 : index > 0)) {
      const first = side === 'end' ? node : siblings[index - 1];
      const second = siblings[siblings.indexOf(first) + 1];
      /** @type {Map<number, PlacedWindow>} */
      const windows = new Map([...state.current.windows].map((w) => [state.toPosition(w.offset), w]));
      const a = extent(first, windows, axis);
      const b = extent(second, windows, axis);
      return { first, start: a.from, firstSize: a.size, secondSize: b.size, axis };
    }
    node = node.parent;
  }
  return null;
}

/**
 * Moves an edge to a position (pixels from its first element's start): one change of the text.
 * @param {PageState} state
 * @param {Edge} edge
 * @param {number} position
 */
function moveEdge(state, edge, position) {
  const changes = edgeChanges(edge.first, edge.firstSize, edge.secondSize, position);
  if (changes === null) return notify('The edge cannot be put there.', 'failed');
  if (changes.length > 0) editorOf(state).dispatch({ changes, userEvent: 'input', annotations: isolateHistory.of('full') });
}

/**
 * @param {number} first
 * @param {number} second
 */
function readout(first, second) {
  byId('readout').textContent = `${Math.round(first)} | ${Math.round(second)} pixels`;
}

/**
 * Dragging the edge between two neighbours: a guide and a readout follow the
 * pointer; the text changes once, where it is dropped.
 * @param {PageState} state
 */
function listenToDrags(state) {
  const picture = byId('picture');
  picture.addEventListener('pointerdown', (event) => {
    const target = /** @type {Element} */ (event.target).closest('rect.window');
    const svg = picture.querySelector('svg');
    const matrix = svg?.getScreenCTM()?.inverse();
    if (!target || !svg || !matrix) return;
    const at = new DOMPoint(event.clientX, event.clientY).matrixTransform(matrix);
    const near = 8 * Number(svg.style.getPropertyValue('--screen-pixel') || 1);
    const [x, y, width, height] = ['x', 'y', 'width', 'height'].map((a) => Number(target.getAttribute(a)));
    const group = Number(target.getAttribute('data-group'));
    /** @type {Array<['x' | 'y', 'start' | 'end', boolean]>} */
    const sides = [['x', 'end', Math.abs(at.x - (x + width)) < near], ['x', 'start', Math.abs(at.x - x) < near],
      ['y', 'end', Math.abs(at.y - (y + height)) < near], ['y', 'start', Math.abs(at.y - y) < near]];
    const side = sides.find(([, , close]) => close);
    const edge = side ? edgeBeside(state, group, side[0], side[1]) : null;
    if (!edge) return;
    event.preventDefault();
    picture.setPointerCapture(event.pointerId);
    const guide = document.createElementNS('http://www.w3.org/2000/svg', 'line');
    guide.setAttribute('class', 'guide');
    svg.append(guide);
    const room = edge.firstSize + edge.secondSize;
    let position = edge.firstSize;
    /** @param {PointerEvent} move */
    const follow = (move) => {
      const p = new DOMPoint(move.clientX, move.clientY).matrixTransform(matrix);
      position = Math.min(Math.max((edge.axis === 'x' ? p.x : p.y) - edge.start, 0), room);
      const along = String(edge.start + position);
      const bounds = svg.viewBox.baseVal;
      const [x1, y1, x2, y2] = edge.axis === 'x' ? [along, '0', along, String(bounds.height)] : ['0', along, String(bounds.width), along];
      guide.setAttribute('x1', x1);
      guide.setAttribute('y1', y1);
      guide.setAttribute('x2', x2);
      guide.setAttribute('y2', y2);
      readout(position, room - position);
    };
    follow(event);
    const stop = (/** @type {PointerEvent} */ up) => {
      picture.removeEventListener('pointermove', follow);
      picture.removeEventListener('pointerup', stop);
      picture.removeEventListener('pointercancel', stop);
      guide.remove();
      byId('readout').textContent = '';
      if (up.type === 'pointerup') moveEdge(state, edge, position);
    };
    picture.addEventListener('pointermove', follow);
    picture.addEventListener('pointerup', stop);
    picture.addEventListener('pointercancel', stop);
  });
}

// Shift and an arrow move the selected window's right or bottom edge by this many pixels.
const keyStep = 10;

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
    const selected = selectedWindow(state);
    if (direction && event.shiftKey) {
      if (!selected) return;
      const axis = direction === 'left' || direction === 'right' ? 'x' : 'y';
      const edge = edgeBeside(state, selected.group, axis, 'end');
      if (!edge) return notify('The selected window has no edge to move that way: its side is the monitor\'s.', 'failed');
      const step = direction === 'left' || direction === 'up' ? -keyStep : keyStep;
      readout(edge.firstSize + step, edge.secondSize - step);
      moveEdge(state, edge, edge.firstSize + step);
    } else if (direction) {
      const window = selectedWindow(state) ?? (state.current?.windows.count ? state.current.windows.window(0) : null);
      if (!window) return;
      const next = selectedWindow(state) && state.current ? neighbourWindow(state.current.windows, window.group, direction) : window.group;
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
  listenToDrags(state);
  byId('split-h').addEventListener('click', () => splitSideBySide(state));
  byId('split-v').addEventListener('click', () => splitAboveBelow(state));
  byId('delete').addEventListener('click', () => deleteSelected(state));
  byId('add-monitor').addEventListener('click', () => addMonitorClause(state));
}
