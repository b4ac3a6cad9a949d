// Edits of a layout description made from the picture: each one a small
// change of the text, which stays the one source of truth, so that comments,
// spacing and every other element stay as they were written.

/**
 * @typedef {{ kind: 'window' | 'hstack' | 'vstack', start: number, end: number, keywordEnd: number,
 *   number: { start: number, end: number, value: number, fixed: boolean } | null,
 *   children: LayoutElement[], parent: LayoutElement | null }} LayoutElement
 *   start..end: the element's text, from its keyword to its number or its ')'
 * @typedef {{ monitor: number, stack: LayoutElement | null }} MonitorClause
 * @typedef {{ from: number, to: number, insert: string }} TextChange
 * @typedef {{ change: TextChange } | { refused: string }} EditResult
 */

const tokenPattern = /[ \t\r\n\f\v]+|#[^\n]*|[A-Za-z]+|[0-9]+!?|[()]|[^]/y;

/**
 * The tokens of a text, without spacing and comments: { text, start, end }.
 * @param {string} text
 */
function tokens(text) {
  const found = [];
  tokenPattern.lastIndex = 0;
  for (let match = tokenPattern.exec(text); match !== null; match = tokenPattern.exec(text)) {
    const word = match[0];
    if (!/^[ \t\r\n\f\v#]/.test(word)) found.push({ text: word, start: match.index, end: match.index + word.length });
    if (tokenPattern.lastIndex >= text.length) break;
  }
  return found;
}

/**
 * The monitor clauses of a description and their elements, or null where it
 * does not read as one. Read without recursion, so that any depth is read.
 * @param {string} text
 * @returns {MonitorClause[] | null}
 */
export function readLayout(text) {
  const list = tokens(text);
  /** @type {MonitorClause[]} */
  const clauses = [];
  /** @type {LayoutElement[]} */
  const open = [];  // the stacks whose ')' is still to come
  let i = 0;
  /** @param {LayoutElement | null} parent @returns {LayoutElement | null} */
  const element = (parent) => {
    const keyword = list[i];
    const kind = keyword?.text.toLowerCase();
    if (kind !== 'window' && kind !== 'hstack' && kind !== 'vstack') return null;
    i++;
    /** @type {LayoutElement} */
    const made = { kind, start: keyword.start, end: keyword.end, keywordEnd: keyword.end, number: null, children: [], parent };
    if (list[i] && /^[0-9]/.test(list[i].text)) {
      const n = list[i++];
      made.number = { start: n.start, end: n.end, value: Number.parseInt(n.text, 10), fixed: n.text.endsWith('!') };
      made.end = n.end;
    }
    if (kind !== 'window') {
      if (list[i]?.text !== '(') return null;
      i++;
      open.push(made);
    }
    parent?.children.push(made);
    return made;
  };
  while (i < list.length) {
    const token = list[i];
    if (open.length === 0) {
      if (token.text.toLowerCase() !== 'monitor' || !/^[0-9]+$/.test(list[i + 1]?.text ?? '')) return null;
      const monitor = Number(list[i + 1].text);
      i += 2;
      const stack = element(null);
      if (stack === null || stack.kind === 'window') return null;
      clauses.push({ monitor, stack });
    } else if (token.text === ')') {
      const closed = /** @type {LayoutElement} */ (open.pop());
      if (closed.children.length === 0) return null;
      closed.end = token.end;
      i++;
    } else if (element(open[open.length - 1]) === null) {
      return null;
    }
  }
  return open.length === 0 ? clauses : null;
}

/**
 * The element whose keyword starts at a position, or null.
 * @param {MonitorClause[]} clauses
 * @param {number} position
 */
export function elementAt(clauses, position) {
  for (const clause of clauses) {
    /** @type {LayoutElement[]} */
    const pending = clause.stack ? [clause.stack] : [];
    while (pending.length > 0) {
      const e = /** @type {LayoutElement} */ (pending.pop());
      if (e.start === position) return e;
      if (position > e.start && position < e.end) pending.push(...e.children);
    }
  }
  return null;
}

/**
 * A window split in two that take its room: side by side (hstack) or one
 * above the other (vstack). Its number stays with the new stack.
 * @param {string} text
 * @param {number} position where the window's keyword starts
 * @param {'hstack' | 'vstack'} direction
 * @returns {EditResult}
 */
export function splitWindow(text, position, direction) {
  const clauses = readLayout(text);
  const window = clauses && elementAt(clauses, position);
  if (!window || window.kind !== 'window') return { refused: 'Only a window of a description without errors can be split.' };
  const keyword = direction === 'hstack' ? 'HSTACK' : 'VSTACK';
  return { change: { from: window.start, to: window.end, insert: `${keyword}${text.slice(window.keywordEnd, window.end)} ( WINDOW WINDOW )` } };
}

/**
 * An element taken out of its stack, with the spacing before it; the last
 * element of a stack is kept, as a stack cannot be empty.
 * @param {string} text
 * @param {number} position where the element's keyword starts
 * @returns {EditResult}
 */
export function deleteElement(text, position) {
  const clauses = readLayout(text);
  const found = clauses && elementAt(clauses, position);
  if (!found) return { refused: 'Only an element of a description without errors can be deleted.' };
  const parent = found.parent;
  if (parent === null || parent.children.length === 1) {
    return { refused: 'The last element of a stack cannot be deleted: a stack holds at least one element.' };
  }
  let from = found.start;
  while (from > 0 && /[ \t\r\n]/.test(text[from - 1])) from--;
  return { change: { from, to: found.end, insert: '' } };
}

/**
 * A new monitor clause of one window at the end, numbered one past the highest.
 * @param {string} text
 * @param {ReadonlyArray<number>} monitors the numbers in use
 * @returns {TextChange}
 */
export function addMonitor(text, monitors) {
  const number = monitors.length === 0 ? 1 : Math.max(...monitors) + 1;
  const before = text === '' || text.endsWith('\n') ? '' : '\n';
  return { from: text.length, to: text.length, insert: `${before}MONITOR ${number} HSTACK ( WINDOW )\n` };
}

/**
 * The smallest whole weights x and y, x + y a multiple of total, that put the
 * edge between two elements sharing room pixels within half a pixel of
 * position (from the first one's start): { x, y, scale } where scale is
 * what the pair's old sum was multiplied by, or null where none is found.
 * @param {number} room
 * @param {number} position
 * @param {number} total the pair's weights as they are; 0: any sum will do
 * @returns {{ x: number, y: number, scale: number } | null}
 */
export function edgeWeights(room, position, total) {
  const target = Math.min(Math.max(position, 0), room);
  for (let sum = 2; sum <= 100000; sum++) {
    if (total > 0 && sum % total !== 0) continue;
    const x = Math.min(Math.max(Math.round((target * sum) / room), 1), sum - 1);
    if (Math.abs((room * x) / sum - target) <= 0.5) return { x, y: sum - x, scale: total > 0 ? sum / total : 1 };
  }
  return null;
}

/**
 * The changes that give an element the number value (fixed: with '!').
 * @param {LayoutElement} e
 * @param {number} value
 * @param {boolean} fixed
 * @returns {TextChange | null}
 */
function numberChange(e, value, fixed) {
  const text = `${value}${fixed ? '!' : ''}`;
  if (e.number) return e.number.value === value && e.number.fixed === fixed ? null : { from: e.number.start, to: e.number.end, insert: text };
  return value === 1 && !fixed ? null : { from: e.keywordEnd, to: e.keywordEnd, insert: ` ${text}` };
}

/**
 * The edge between two neighbours of a stack moved: a fixed one gets its new
 * size; two relative ones the smallest weights that put the edge there, the
 * stack's other relative elements scaled along so that they keep their room.
 * @param {LayoutElement} first the element before the edge
 * @param {number} firstSize its size along the stack, in pixels
 * @param {number} secondSize the next one's
 * @param {number} position where the edge is dropped, in pixels from the first one's start
 * @returns {TextChange[] | null} null: the edge cannot go there
 */
export function edgeChanges(first, firstSize, secondSize, position) {
  const parent = first.parent;
  if (!parent) return null;
  const second = parent.children[parent.children.indexOf(first) + 1];
  if (!second) return null;
  const room = firstSize + secondSize;
  const fixed = (/** @type {LayoutElement} */ e) => e.number?.fixed ?? false;
  const weight = (/** @type {LayoutElement} */ e) => e.number?.value ?? 1;
  const at = Math.round(Math.min(Math.max(position, 0), room));
  /** @type {Array<TextChange | null>} */
  const changes = [];
  if (fixed(first) || fixed(second)) {
    if (fixed(first)) changes.push(numberChange(first, at, true));
    if (fixed(second)) changes.push(numberChange(second, fixed(first) ? Math.round(room) - at : Math.round(room - at), true));
  } else {
    const others = parent.children.filter((e) => e !== first && e !== second && !fixed(e));
    const found = edgeWeights(room, position, others.length > 0 ? weight(first) + weight(second) : 0);
    if (!found) return null;
    changes.push(numberChange(first, found.x, false), numberChange(second, found.y, false));
    if (found.scale !== 1) for (const e of others) changes.push(numberChange(e, weight(e) * found.scale, false));
  }
  return changes.filter((c) => c !== null).sort((a, b) => a.from - b.from);
}
