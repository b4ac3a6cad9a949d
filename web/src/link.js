// A description kept in the page's address: "#layout=" and its UTF-8 bytes
// in base64url, so that a link holds any text exactly.

export const fragmentKey = 'layout=';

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
 * The description an address's fragment ("#layout=...") holds, or null when
 * it holds none or one cut short.
 * @param {string} hash location.hash, with or without its '#'
 * @returns {string | null}
 */
export function descriptionInFragment(hash) {
  const fragment = hash.startsWith('#') ? hash.slice(1) : hash;
  if (!fragment.startsWith(fragmentKey)) return null;
  try {
    return decodeFragment(fragment.slice(fragmentKey.length));
  } catch {
    return null;
  }
}

/** @param {string} text */
export function fragmentOf(text) {
  return `#${fragmentKey}${encodeFragment(text)}`;
}
