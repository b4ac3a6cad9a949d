// Colouring for layout descriptions: the four keywords in any case, numbers,
// the '!' of a fixed size, parentheses and comments.
import { HighlightStyle, StreamLanguage, syntaxHighlighting } from '@codemirror/language';
import { tags } from '@lezer/highlight';

const layoutDescription = StreamLanguage.define({
  name: 'tessary',
  token(stream) {
    if (stream.eatSpace()) return null;
    if (stream.peek() === '#') {
      stream.skipToEnd();
      return 'comment';
    }
    if (stream.match(/^(monitor|hstack|vstack|window)/i)) return 'keyword';
    if (stream.match(/^[0-9]+/)) return 'number';
    if (stream.eat('!')) return 'operator';
    if (stream.eat(/[()]/)) return 'bracket';
    stream.next();
    return 'invalid';
  },
});

// The colours are the page's (style.css), light or dark as it is.
const colours = HighlightStyle.define([
  { tag: tags.keyword, color: 'var(--keyword, #1f4e9c)', fontWeight: 'bold' },
  { tag: tags.number, color: 'var(--number, #2e7d32)' },
  { tag: tags.operator, color: 'var(--operator, #c25400)', fontWeight: 'bold' },
  { tag: tags.comment, color: 'var(--comment, #6b6b6b)', fontStyle: 'italic' },
  { tag: tags.invalid, color: 'var(--failed, #b00020)', textDecoration: 'underline wavy' },
]);

export const layoutLanguage = [layoutDescription, syntaxHighlighting(colours)];
