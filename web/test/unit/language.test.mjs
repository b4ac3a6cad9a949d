// The page's highlighter against the highlighting cases, which the C++ tests
// hold to the converter's scanner: every character is coloured as the class
// of the scanner's token there.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { linePieces } from '../../src/language.js';

const casesFile = new URL('../../../tests/highlighting/cases.txt', import.meta.url);

function unescaped(text) {
  const named = { r: '\r', n: '\n', t: '\t', '\\': '\\' };
  return text.replace(/\\(x[0-9a-fA-F]{2}|[rnt\\])/g, (_, escape) =>
    escape.length === 3 ? String.fromCharCode(parseInt(escape.slice(1), 16)) : named[escape]);
}

function readCases() {
  /** @type {Array<{ text: string, classes: string }>} */
  const cases = [];
  for (const line of readFileSync(casesFile, 'latin1').split('\n')) {
    if (line.startsWith('text: ')) cases.push({ text: unescaped(line.slice(6)), classes: '' });
    if (line.startsWith('bytes: ')) cases.at(-1).classes = line.slice(7);
  }
  return cases;
}

const classOf = { keyword: 'K', number: 'N', fixed: 'F', bracket: 'P', comment: 'C', invalid: 'X', unread: 'U' };

// One class a character, the line breaks as the scanner reads them; the
// editor's lines are split at LF alone, as the page sets it.
function highlighted(text) {
  const lines = text.split('\n');
  const unreadFrom = text.includes('\x1a') ? text.indexOf('\x1a') : text.length;
  let classes = '';
  let lineStart = 0;
  lines.forEach((line, number) => {
    const own = Array.from(line, () => '.');
    const pieces = linePieces(line, number < lines.length - 1, lineStart > unreadFrom);
    pieces.forEach(([from, to, kind], i) => {
      // The digits of a fixed size: those the '!' follows.
      const fixed = kind === 'number' && pieces[i + 1]?.[2] === 'fixed';
      for (let at = from; at < to; at += 1) own[at] = fixed ? 'D' : classOf[kind];
    });
    classes += own.join('') + (number < lines.length - 1 ? (lineStart + line.length >= unreadFrom ? 'U' : '.') : '');
    lineStart += line.length + 1;
  });
  return classes;
}

test('every character is coloured as the scanner reads it', () => {
  const cases = readCases();
  assert.ok(cases.length >= 10, `cases in ${casesFile}`);
  for (const { text, classes } of cases) assert.equal(highlighted(text), classes, JSON.stringify(text));
});
