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
 * @typedef {{ changes: TextChange[], select: number } | { refused: string }} EditResult
 *   select: where the cursor goes in the text as changed, the element left selected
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
 * A window split into parts equal windows that take its room: side by side
 * (hstack) or one above the other (vstack). Its number stays with the new
 * stack; the first new window is selected.
 * @param {string} text
 * @param {number} position where the window's keyword starts
 * @param {'hstack' | 'vstack'} direction
 * @param {number} [parts] from 2 to 9
 * @returns {EditResult}
 */
export function splitWindow(text, position, direction, parts = 2) {
  const clauses = readLayout(text);
  const window = clauses && elementAt(clauses, position);
  if (!window || window.kind !== 'window') return { refused: 'Only a window of a description without errors can be split.' };
  const keyword = direction === 'hstack' ? 'HSTACK' : 'VSTACK';
  const head = `${keyword}${text.slice(window.keywordEnd, window.end)} ( `;
  const insert = `${head}${Array(parts).fill('WINDOW').join(' ')} )`;
  return { changes: [{ from: window.start, to: window.end, insert }], select: window.start + head.length };
}

/**
 * Where a position of the text stands once changes, in order and apart, are made.
 * @param {ReadonlyArray<TextChange>} changes
 * @param {number} position
 */
function positionAfter(changes, position) {
  let moved = position;
  for (const c of changes) if (c.to <= position) moved += c.insert.length - (c.to - c.from);
  return moved;
}

/**
 * A stack left with one element, in the same edit: the element takes the
 * stack's place and its number; what lies inside the stack around it, its
 * comments among it, stays. A monitor's stack left with one window stays.
 * @param {string} text
 * @param {LayoutElement} stack
 * @param {LayoutElement} gone the element the edit takes out
 * @param {LayoutElement} left the element that stays
 * @returns {{ changes: TextChange[], select: number } | null}
 */
function flattened(text, stack, gone, left) {
  if (stack.parent === null && left.kind === 'window') return null;
  const open = text.indexOf('(', stack.keywordEnd) + 1;
  const close = stack.end - 1;
  let before;
  let after;
  if (gone.start < left.start) {
    // The first element goes with the spacing after it, the second with the spacing before it.
    let goneTo = gone.end;
    while (goneTo < left.start && /[ \t\r\n]/.test(text[goneTo])) goneTo++;
    before = text.slice(open, gone.start) + text.slice(goneTo, left.start);
    after = text.slice(left.end, close);
  } else {
    let goneFrom = gone.start;
    while (goneFrom > left.end && /[ \t\r\n]/.test(text[goneFrom - 1])) goneFrom--;
    before = text.slice(open, left.start);
    after = text.slice(left.end, goneFrom) + text.slice(gone.end, close);
  }
  const number = stack.number ? ` ${text.slice(stack.number.start, stack.number.end)}` : '';
  const element = text.slice(left.start, left.keywordEnd) + number + text.slice(left.number ? left.number.end : left.keywordEnd, left.end);
  const lead = before.replace(/^[ \t\r\n]+/, '');
  let tail = after.replace(/[ \t\r\n]+$/, '');
  // A comment at the end must still end before what follows the stack.
  if (/#[^\n]*$/.test(tail)) tail += '\n';
  return { changes: [{ from: stack.start, to: stack.end, insert: lead + element + tail }], select: stack.start + lead.length };
}

/**
 * An element taken out of its stack, with the spacing before it; the element
 * after it is selected, else the one before. A stack left with one element
 * gives it its place. The only element of a monitor's stack is kept, as a
 * stack cannot be empty.
 * @param {string} text
 * @param {number} position where the element's keyword starts
 * @param {{ merged?: boolean }} [options] merged: its neighbour takes its room
 * @returns {EditResult}
 */
export function deleteElement(text, position, { merged = false } = {}) {
  const clauses = readLayout(text);
  const found = clauses && elementAt(clauses, position);
  if (!found) return { refused: `Only an element of a description without errors can be ${merged ? 'merged' : 'deleted'}.` };
  const parent = found.parent;
  if (parent === null || parent.children.length === 1) {
    return { refused: `The only element of a stack cannot be ${merged ? 'merged' : 'deleted'}: a stack holds at least one element.` };
  }
  const siblings = parent.children;
  const index = siblings.indexOf(found);
  const neighbour = siblings[index + 1] ?? siblings[index - 1];
  if (siblings.length === 2) {
    const flat = flattened(text, parent, found, neighbour);
    if (flat !== null) return flat;
  }
  /** @type {TextChange[]} */
  const changes = [];
  if (merged) {
    const [a, b] = [found.number, neighbour.number];
    if ((a?.fixed ?? false) !== (b?.fixed ?? false)) {
      return { refused: 'A window merges only into a neighbour sized the same way: both by weight, or both in pixels.' };
    }
    const change = numberChange(neighbour, (a?.value ?? 1) + (b?.value ?? 1), a?.fixed ?? false);
    if (change) changes.push(change);
  }
  let from = found.start;
  while (from > 0 && /[ \t\r\n]/.test(text[from - 1])) from--;
  changes.push({ from, to: found.end, insert: '' });
  changes.sort((x, y) => x.from - y.from);
  return { changes, select: positionAfter(changes, neighbour.start) };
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
 * The changes that give a stack's elements new numbers; an element whose
 * number stays keeps its bytes.
 * @param {LayoutElement} stack
 * @param {ReadonlyArray<{ value: number, fixed: boolean }>} amounts one for each of its elements
 * @returns {TextChange[]}
 */
export function amountChanges(stack, amounts) {
  return stack.children.map((e, i) => numberChange(e, amounts[i].value, amounts[i].fixed)).filter((c) => c !== null);
}

/**
 * The numbers of a stack's elements as the converter reads them: a bare
 * element has weight 1.
 * @param {LayoutElement} stack
 */
export function amountsOf(stack) {
  return stack.children.map((e) => ({ value: e.number?.value ?? 1, fixed: e.number?.fixed ?? false }));
}
