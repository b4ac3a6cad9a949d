// The module counts in bytes of the text's UTF-8 form; the editor in UTF-16
// code units of the string. These convert between the two.

/**
 * Maps byte offsets of the text's UTF-8 form to positions in the string.
 * @param {string} text
 * @param {Uint8Array} bytes the text's UTF-8 form
 * @returns {(offset: number) => number}
 */
export function byteOffsets(text, bytes) {
  if (bytes.length === text.length) return (offset) => offset;
  const positions = new Uint32Array(bytes.length + 1);
  let byte = 0;
  for (let i = 0; i < text.length; i++) {
    const code = /** @type {number} */ (text.codePointAt(i));
    const size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    for (let k = 0; k < size; k++) positions[byte + k] = i;
    byte += size;
    if (code >= 0x10000) i++;
  }
  positions[byte] = text.length;
  return (offset) => positions[Math.min(offset, bytes.length)];
}

const encoder = new TextEncoder();

/**
 * The byte offset, in the UTF-8 form of text, of the string position.
 * @param {string} text
 * @param {number} position
 */
export function byteOffsetOf(text, position) {
  return encoder.encode(text.slice(0, position)).length;
}
