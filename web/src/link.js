// A description kept in the page's address: "#layout=" and its UTF-8 bytes
// in base64url, so that a link holds any text exactly; then, when set, the
// layout's name and the monitors, each "&key=" and its value percent-encoded.

export const fragmentKey = 'layout=';

// Browsers drop an address of about 2 MB; a description whose link would
// pass this stays out of the address, kept in this browser only.
export const linkLimit = 256 * 1024;

/** @param {string} text */
export function encodeFragment(text) {
  let binary = '';
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/**
 * Throws where the fragment is no base64url or its bytes no UTF-8.
 * @param {string} fragment
 */
export function decodeFragment(fragment) {
  const binary = atob(fragment.replace(/-/g, '+').replace(/_/g, '/'));
  return new TextDecoder('utf-8', { fatal: true }).decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

/**
 * @typedef {{ text: string, name: string | null, monitors: string | null }} Linked
 */

/**
 * What an address's fragment holds, or null when it holds no description or one cut short.
 * @param {string} hash location.hash, with or without its '#'
 * @returns {Linked | null}
 */
export function linkedLayout(hash) {
  const fragment = hash.startsWith('#') ? hash.slice(1) : hash;
  if (!fragment.startsWith(fragmentKey)) return null;
  const [encoded, ...rest] = fragment.slice(fragmentKey.length).split('&');
  /** @type {Linked} */
  const linked = { text: '', name: null, monitors: null };
  try {
    linked.text = decodeFragment(encoded);
    for (const part of rest) {
      const equals = part.indexOf('=');
      const key = part.slice(0, equals);
      if (equals > 0 && (key === 'name' || key === 'monitors')) linked[key] = decodeURIComponent(part.slice(equals + 1));
    }
  } catch {
    return null;
  }
  return linked;
}

/**
 * The description a fragment holds, or null.
 * @param {string} hash
 */
export function descriptionInFragment(hash) {
  return linkedLayout(hash)?.text ?? null;
}

/**
 * The fragment for a description, its name and monitors ('' leaves either out).
 * @param {string} text
 * @param {string} [name]
 * @param {string} [monitors] the geometry text, as geometryText writes it
 */
export function fragmentOf(text, name = '', monitors = '') {
  let fragment = `#${fragmentKey}${encodeFragment(text)}`;
  if (name !== '') fragment += `&name=${encodeURIComponent(name)}`;
  if (monitors !== '') fragment += `&monitors=${encodeURIComponent(monitors)}`;
  return fragment;
}
