// The layouts this browser keeps, in IndexedDB: one store, one record for the
// layout being edited and one for the layout a link set aside. IndexedDB
// takes what local storage refuses (it holds a few MB at most), a large
// description among it. Every failure, an unavailable or refused store among
// them, reads as nothing kept, so the page can say so.

/** @typedef {{ text: string, name: string, monitors: string }} KeptLayout */
/** @typedef {'current' | 'aside'} LayoutRecord */

const databaseName = 'tessary';
const storeName = 'layouts';

/** @type {Promise<IDBDatabase | null> | undefined} */
let opened;

/** The database, opened once; null where this browser has none to give. */
function database() {
  opened ??= new Promise((resolve) => {
    try {
      const request = indexedDB.open(databaseName, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(storeName);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
    } catch {
      resolve(null);  // no indexedDB at all, or one this page may not use
    }
  });
  return opened;
}

/**
 * @param {unknown} value
 * @returns {value is KeptLayout}
 */
const isLayout = (value) => typeof value === 'object' && value !== null
  && ['text', 'name', 'monitors'].every((key) => typeof (/** @type {Record<string, unknown>} */ (value))[key] === 'string');

/**
 * @param {LayoutRecord} record
 * @returns {Promise<KeptLayout | null>}
 */
export async function readLayout(record) {
  const db = await database();
  if (db === null) return null;
  return new Promise((resolve) => {
    try {
      const request = db.transaction(storeName).objectStore(storeName).get(record);
      request.onsuccess = () => resolve(isLayout(request.result) ? request.result : null);
      request.onerror = () => resolve(null);
    } catch {
      resolve(null);
    }
  });
}

/**
 * Resolves once the layout is written, with whether it was. Writes run in
 * the order they are asked for: the store's transactions run one after the
 * other, in the order they are made.
 * @param {LayoutRecord} record
 * @param {KeptLayout} layout
 * @returns {Promise<boolean>}
 */
export async function writeLayout(record, layout) {
  const db = await database();
  if (db === null) return false;
  return new Promise((resolve) => {
    try {
      const transaction = db.transaction(storeName, 'readwrite');
      transaction.objectStore(storeName).put({ text: layout.text, name: layout.name, monitors: layout.monitors }, record);
      transaction.oncomplete = () => resolve(true);
      // A quota refused ends the transaction with an abort, not a failed request.
      transaction.onabort = () => resolve(false);
    } catch {
      resolve(false);
    }
  });
}
