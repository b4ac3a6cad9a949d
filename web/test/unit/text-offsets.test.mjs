// Byte offsets of the module against positions of the editor's string.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { byteOffsetOf, byteOffsets } from '../../src/text-offsets.js';

// Every character boundary of text: its byte offset and its string position.
function boundaries(text) {
  const found = [];
  let byte = 0;
  let position = 0;
  for (const character of text) {
    found.push([byte, position]);
    byte += Buffer.byteLength(character);
    position += character.length;
  }
  found.push([byte, position]);
  return found;
}

describe('byteOffsets', () => {
  const texts = {
    'ASCII only': 'MONITOR 1 HSTACK ( WINDOW )',
    'two-byte characters': '# Größe für Bildschirm\nMONITOR 1 HSTACK ( WINDOW , )',
    'three-byte characters': '# 画面 €\nMONITOR 1 VSTACK ( WINDOW ! )',
    'four-byte characters, two code units each': '# 🖥️ 😀\nMONITOR 1 HSTACK ( WINDOW 2 x )',
    'every width mixed': 'é€😀a\u07ff\u0800\uffff',
  };
  for (const [name, text] of Object.entries(texts)) {
    test(`maps every character boundary: ${name}`, () => {
      const toPosition = byteOffsets(text, new TextEncoder().encode(text));
      for (const [byte, position] of boundaries(text)) assert.equal(toPosition(byte), position, `byte ${byte}`);
    });
  }

  test('maps a byte inside a character to that character, and past the end to the end', () => {
    const text = 'aé€😀';
    const toPosition = byteOffsets(text, new TextEncoder().encode(text));
    assert.deepEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11].map(toPosition), [1, 1, 2, 2, 2, 3, 3, 3, 3, 5, 5]);
    assert.equal(toPosition(1000), text.length);
  });

  test('byteOffsetOf is its inverse at character boundaries', () => {
    const text = texts['every width mixed'];
    for (const [byte, position] of boundaries(text)) assert.equal(byteOffsetOf(text, position), byte);
  });
});
