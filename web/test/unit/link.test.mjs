// The description kept in a link.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { decodeFragment, descriptionInFragment, encodeFragment, fragmentOf } from '../../src/link.js';

describe('the link', () => {
  const texts = ['', 'MONITOR 1 HSTACK ( WINDOW WINDOW 2 )\n', '# Größe 画面 😀\r\nMONITOR 2 VSTACK ( WINDOW 40! )', '\u0000\u001a\r', 'a'.repeat(1000)];

  test('encodes the UTF-8 bytes as base64url, with nothing a URL would change', () => {
    for (const text of texts) {
      assert.equal(encodeFragment(text), Buffer.from(text, 'utf8').toString('base64url'));
      assert.match(encodeFragment(text), /^[A-Za-z0-9_-]*$/);
    }
  });

  test('gives back every text exactly', () => {
    for (const text of texts) {
      assert.equal(decodeFragment(encodeFragment(text)), text);
      assert.equal(descriptionInFragment(fragmentOf(text)), text);
    }
  });

  test('reads no description from another fragment or one cut short', () => {
    assert.equal(descriptionInFragment(''), null);
    assert.equal(descriptionInFragment('#other=abc'), null);
    assert.equal(descriptionInFragment('#layout=@@@'), null);
    // The first byte of "é" alone is no UTF-8.
    assert.equal(descriptionInFragment(`#layout=${Buffer.from([0xc3]).toString('base64url')}`), null);
    assert.equal(descriptionInFragment('layout=V0lORE9X'), 'WINDOW');
  });
});
