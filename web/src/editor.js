// The text editor: CodeMirror with the layout language, and the element a
// window comes from marked.
import { defaultKeymap, history, historyKeymap, indentWithTab, isolateHistory } from '@codemirror/commands';
import { lintGutter } from '@codemirror/lint';
import { EditorState, StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView, drawSelection, highlightActiveLine, keymap, lineNumbers } from '@codemirror/view';

import { layoutLanguage } from './language.js';

/** @type {import('@codemirror/state').StateEffectType<{ from: number, to: number } | null>} */
const markElement = StateEffect.define();
const elementMark = Decoration.mark({ class: 'cm-marked-element' });
const markedElement = StateField.define({
  create: () => Decoration.none,
  update(marks, transaction) {
    marks = marks.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (effect.is(markElement)) {
        marks = effect.value ? Decoration.set([elementMark.range(effect.value.from, effect.value.to)]) : Decoration.none;
      }
    }
    return marks;
  },
  provide: (field) => EditorView.decorations.from(field),
});

/**
 * @param {HTMLElement} parent
 * @param {string} text
 * @param {{ changed: () => void, cursorMoved: (view: EditorView) => void }} on
 */
export function createEditor(parent, text, on) {
  return new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        // Only LF ends a line: a CR, alone or before LF, stays in the text as
        // the byte a saved file holds, and the module reads it as tessary does.
        EditorState.lineSeparator.of('\n'),
        lineNumbers(),
        EditorView.lineWrapping,
        history(),
        drawSelection(),
        highlightActiveLine(),
        // Tab indents; Escape then Tab leaves the text, as in any CodeMirror editor.
        keymap.of([...defaultKeymap, ...historyKeymap, indentWithTab]),
        layoutLanguage,
        lintGutter(),
        markedElement,
        EditorView.contentAttributes.of({ 'aria-label': 'Layout description (Tab indents; Escape, then Tab, leaves it)' }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) queueMicrotask(on.changed);
          else if (update.selectionSet) on.cursorMoved(update.view);
        }),
      ],
    }),
  });
}

/**
 * Marks the text from..to, or nothing.
 * @param {EditorView} view
 * @param {{ from: number, to: number } | null} range
 */
export function markText(view, range) {
  view.dispatch({ effects: markElement.of(range) });
}

/**
 * Puts text in place of the description: one undo step of its own.
 * @param {EditorView} view
 * @param {string} text
 */
export function replaceText(view, text) {
  // Only what differs is replaced, so that the cursor and marks elsewhere stay.
  const old = view.state.doc.toString();
  let start = 0;
  while (start < old.length && start < text.length && old[start] === text[start]) start++;
  let end = 0;
  while (end < old.length - start && end < text.length - start && old[old.length - 1 - end] === text[text.length - 1 - end]) end++;
  if (start === old.length && start === text.length) return;
  view.dispatch({ changes: { from: start, to: old.length - end, insert: text.slice(start, text.length - end) }, userEvent: 'input.replace',
    annotations: isolateHistory.of('full') });
}
