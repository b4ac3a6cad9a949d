// What the checks say: marks in the text, the report as tessary-preview
// --check words it, and the status line.
import { setDiagnostics } from '@codemirror/lint';

import { byId, showText } from './dom.js';
import { statusKind, statusText } from './wording.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('./engine.js').Inspection} Inspection
 * @typedef {import('./engine.js').DiagnosticRecord} DiagnosticRecord
 * @typedef {import('@codemirror/lint').Diagnostic} LintMark
 */

/**
 * @param {PageState} state
 * @param {Inspection} result
 */
export function showDiagnostics(state, result) {
  const view = /** @type {import('@codemirror/view').EditorView} */ (state.editor);
  const length = view.state.doc.length;
  /** @type {LintMark[]} */
  const marks = [];
  /** @param {DiagnosticRecord} d @param {LintMark['severity']} severity */
  const mark = (d, severity) => {
    if (!d.placed) return;
    let from = Math.min(state.toPosition(d.offset), length);
    if (from === length && length > 0) from = length - 1;
    marks.push({ from, to: Math.min(from + 1, length), severity, message: d.message, source: 'tessary-preview --check' });
  };
  for (const d of result.diagnostics) {
    mark(d, d.severity === 'note' ? 'info' : d.severity);
    for (const note of d.notes) mark(note, 'info');
  }
  view.dispatch(setDiagnostics(view.state, marks));
  showText(byId('report'), result.report);
  showStatus(statusText(result), statusKind(result));
}

/**
 * @param {string} text
 * @param {string} kind
 */
export function showStatus(text, kind) {
  const status = byId('status');
  showText(status, text);
  status.className = kind;
}
