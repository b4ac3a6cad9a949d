// The edges between neighbours of a stack, as the picture shows them: which
// stack and elements meet at a window's side, where they stand, and the
// change of the text that moves one.
import { isolateHistory } from '@codemirror/commands';

import { notify } from './dom.js';
import { amountChanges, amountsOf, elementAt, readLayout } from './layout-edits.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('@codemirror/view').EditorView} EditorView
 * @typedef {import('./layout-edits.js').LayoutElement} LayoutElement
 * @typedef {import('./edge-weights.js').Amount} Amount
 * @typedef {import('./window-table.js').PlacedWindow} PlacedWindow
 * @typedef {{ stack: LayoutElement, index: number, axis: 'x' | 'y', start: number, extent: number,
 *   amounts: Amount[], sizes: number[], groups: number[][] }} Edge
 *   the edge after the stack's element index; start and extent: the stack's along the axis, in
 *   the picture's pixels; sizes and groups: each element's extent and windows as drawn
 */

/** @param {PageState} state */
const editorOf = (state) => /** @type {EditorView} */ (state.editor);

/**
 * The extent along an axis of an element's windows, and their groups.
 * @param {LayoutElement} element
 * @param {Map<number, PlacedWindow>} windows by the text position of their element
 * @param {'x' | 'y'} axis
 */
function extent(element, windows, axis) {
  let from = Infinity;
  let to = -Infinity;
  const groups = [];
  const pending = [element];
  while (pending.length > 0) {
    const e = /** @type {LayoutElement} */ (pending.pop());
    if (e.kind !== 'window') pending.push(...e.children);
    const w = windows.get(e.start);
    if (e.kind === 'window' && w) {
      const start = axis === 'x' ? w.x : w.y;
      from = Math.min(from, start);
      to = Math.max(to, start + Math.max(0, axis === 'x' ? w.width : w.height));
      groups.push(w.group);
    }
  }
  return { from, size: Math.max(0, to - from), groups };
}

/**
 * The edge of a stack at one side of a window: its right or bottom side
 * ('end') or its left or top side ('start'), or null where that side is a
 * monitor's edge or the picture is not the text's.
 * @param {PageState} state
 * @param {number} group
 * @param {'x' | 'y'} axis
 * @param {'start' | 'end'} side
 * @returns {Edge | null}
 */
export function edgeBeside(state, group, axis, side) {
  if (!state.current || state.current !== state.shown) return null;
  const clauses = readLayout(editorOf(state).state.doc.toString());
  const window = state.current.windows.byGroup(group);
  let node = clauses && window ? elementAt(clauses, state.toPosition(window.offset)) : null;
  const kind = axis === 'x' ? 'hstack' : 'vstack';
  while (node?.parent) {
    const stack = node.parent;
    const index = stack.children.indexOf(node);
    if (stack.kind === kind && (side === 'end' ? index < stack.children.length - 1 : index > 0)) {
      /** @type {Map<number, PlacedWindow>} */
      const windows = new Map([...state.current.windows].map((w) => [state.toPosition(w.offset), w]));
      const parts = stack.children.map((child) => extent(child, windows, axis));
      const start = Math.min(...parts.map((p) => p.from));
      const sizes = parts.map((p) => p.size);
      return { stack, index: side === 'end' ? index : index - 1, axis, start, extent: sizes.reduce((a, b) => a + b, 0),
        amounts: amountsOf(stack), sizes, groups: parts.map((p) => p.groups) };
    }
    node = stack;
  }
  return null;
}

/**
 * Gives the edge's stack new numbers: one change of the text, one undo step.
 * @param {PageState} state
 * @param {Edge} edge
 * @param {Amount[] | null} amounts null: the edge cannot go there
 */
export function moveEdge(state, edge, amounts) {
  if (amounts === null) return notify('The edge cannot be put there.', 'failed');
  const changes = amountChanges(edge.stack, amounts);
  if (changes.length > 0) editorOf(state).dispatch({ changes, userEvent: 'input', annotations: isolateHistory.of('full') });
}
