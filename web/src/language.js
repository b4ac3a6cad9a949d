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

const colours = HighlightStyle.define([
  { tag: tags.keyword, color: '#1f4e9c', fontWeight: 'bold' },
  { tag: tags.number, color: '#2e7d32' },
  { tag: tags.operator, color: '#c25400', fontWeight: 'bold' },
  { tag: tags.comment, color: '#6b6b6b', fontStyle: 'italic' },
  { tag: tags.invalid, color: '#b00020', textDecoration: 'underline wavy' },
]);

export const layoutLanguage = [layoutDescription, syntaxHighlighting(colours)];
