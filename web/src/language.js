// Colouring for layout descriptions as the converter's scanner reads them: the
// four keywords in any case and with no space needed around them, numbers, the
// '!' of a fixed size, parentheses, comments, a character that is no word of
// the language, and what text mode never delivers (from a byte 26 on).
import { RangeSetBuilder } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin } from '@codemirror/view';

const keyword = /monitor|hstack|vstack|window/iy;
const digits = /[0-9]+/y;

/**
 * The coloured pieces of one line of a description (the line break not
 * included), each [from, to, kind] in the line's string, kind 'keyword',
 * 'number', 'fixed' (the '!' after a number), 'bracket', 'comment', 'invalid'
 * or 'unread'; whitespace has none. A comment needs a line break after it,
 * with no byte 26 before that.
 * @param {string} line
 * @param {boolean} breakAfter whether a line break follows the line
 * @param {boolean} unread whether a byte 26 came on an earlier line
 * @returns {Array<[number, number, string]>}
 */
export function linePieces(line, breakAfter, unread) {
  /** @type {Array<[number, number, string]>} */
  const pieces = [];
  if (unread) return line.length > 0 ? [[0, line.length, 'unread']] : pieces;
  for (let at = 0; at < line.length;) {
    const c = line[at];
    if (c === ' ' || c === '\t' || c === '\r') {
      at += 1;
      continue;
    }
    if (c === '\x1a') {
      pieces.push([at, line.length, 'unread']);
      break;
    }
    keyword.lastIndex = at;
    const name = keyword.exec(line);
    if (name) {
      pieces.push([at, keyword.lastIndex, 'keyword']);
      at = keyword.lastIndex;
      continue;
    }
    digits.lastIndex = at;
    if (digits.exec(line)) {
      pieces.push([at, digits.lastIndex, 'number']);
      at = digits.lastIndex;
      if (line[at] === '!') {
        pieces.push([at, at + 1, 'fixed']);
        at += 1;
      }
      continue;
    }
    if (c === '(' || c === ')') {
      pieces.push([at, at + 1, 'bracket']);
      at += 1;
      continue;
    }
    if (c === '#' && breakAfter && !line.includes('\x1a', at)) {
      // The CR of a CR LF belongs to the line break.
      pieces.push([at, line.endsWith('\r') ? line.length - 1 : line.length, 'comment']);
      break;
    }
    const size = (c.codePointAt(0) ?? 0) > 0xffff ? 2 : 1;
    pieces.push([at, at + size, 'invalid']);
    at += size;
  }
  return pieces;
}

const marks = Object.fromEntries(
  ['keyword', 'number', 'fixed', 'bracket', 'comment', 'invalid', 'unread'].map((kind) => [
    kind,
    Decoration.mark({ class: `cm-tessary-${kind}` }),
  ]),
);

/**
 * The marks of the lines in view.
 * @param {EditorView} view
 * @param {number} unreadFrom where the first byte 26 is, or the text's length
 */
function decorationsOf(view, unreadFrom) {
  /** @type {RangeSetBuilder<Decoration>} */
  const builder = new RangeSetBuilder();
  const { doc } = view.state;
  let next = 0;  // the first position not yet marked
  for (const { from, to } of view.visibleRanges) {
    for (let at = Math.max(from, next); at <= to && at <= doc.length;) {
      const line = doc.lineAt(at);
      const pieces = linePieces(line.text, line.number < doc.lines, line.from > unreadFrom);
      for (const [start, end, kind] of pieces) {
        if (end > start) builder.add(line.from + start, line.from + end, marks[kind]);
      }
      next = line.to + 1;
      at = next;
    }
  }
  return builder.finish();
}

const highlighter = ViewPlugin.fromClass(
  class {
    /** @param {EditorView} view */
    constructor(view) {
      this.unreadFrom = view.state.doc.toString().indexOf('\x1a');
      this.decorations = decorationsOf(view, this.unreadOrEnd(view));
    }

    /** @param {import('@codemirror/view').ViewUpdate} update */
    update(update) {
      if (update.docChanged) this.unreadFrom = update.state.doc.toString().indexOf('\x1a');
      if (update.docChanged || update.viewportChanged) {
        this.decorations = decorationsOf(update.view, this.unreadOrEnd(update.view));
      }
    }

    /** @param {EditorView} view */
    unreadOrEnd(view) {
      return this.unreadFrom < 0 ? view.state.doc.length : this.unreadFrom;
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

// The colours are the page's (style.css), light or dark as it is.
const colours = EditorView.baseTheme({
  '.cm-tessary-keyword': { color: 'var(--keyword, #1f4e9c)', fontWeight: 'bold' },
  '.cm-tessary-number': { color: 'var(--number, #2e7d32)' },
  '.cm-tessary-fixed': { color: 'var(--operator, #c25400)', fontWeight: 'bold' },
  '.cm-tessary-comment, .cm-tessary-unread': {
    color: 'var(--comment, #6b6b6b)',
    fontStyle: 'italic',
  },
  '.cm-tessary-invalid': { color: 'var(--failed, #b00020)', textDecoration: 'underline wavy' },
});

export const layoutLanguage = [highlighter, colours];
