// The layouts this browser keeps, in IndexedDB: one store, its records named
// by the page: the latest layout kept ('current'), each tab's own, the ones set
// aside, and beside every listed one a small entry, so that the list of kept
// layouts is read without reading their texts. IndexedDB takes what local
// storage refuses (it holds a few MB at most), a large description among it.
// Every failure, an unavailable or refused store among them, reads as nothing
// kept, so the page can say so.

/** @typedef {{ text: string, name: string, monitors: string }} KeptLayout */
/** @typedef {{ record: string, name: string, bytes: number, time: number }} ListedLayout */

const databaseName = 'tessary';
const storeName = 'layouts';
// The listed records' entries are named after them with this in front.
const entryPrefix = 'entry:';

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
 * @param {unknown} value
 * @returns {value is ListedLayout}
 */
const isEntry = (value) => typeof value === 'object' && value !== null
  && typeof (/** @type {Record<string, unknown>} */ (value)).record === 'string'
  && typeof (/** @type {Record<string, unknown>} */ (value)).name === 'string'
  && typeof (/** @type {Record<string, unknown>} */ (value)).bytes === 'number'
  && typeof (/** @type {Record<string, unknown>} */ (value)).time === 'number';

/**
 * Runs one request of a transaction; resolves with its result, or with
 * fallback where the store cannot be used.
 * @template T
 * @param {'readonly' | 'readwrite'} mode
 * @param {(store: IDBObjectStore) => IDBRequest | void} ask
 * @param {(result: unknown) => T} read
 * @param {T} fallback
 * @returns {Promise<T>}
 */
async function run(mode, ask, read, fallback) {
  const db = await database();
  if (db === null) return fallback;
  return new Promise((resolve) => {
    try {
      const transaction = db.transaction(storeName, mode);
      const request = ask(transaction.objectStore(storeName));
      transaction.oncomplete = () => resolve(read(request?.result));
      // A quota refused ends the transaction with an abort, not a failed request.
      transaction.onabort = () => resolve(fallback);
    } catch {
      resolve(fallback);
    }
  });
}

/**
 * @param {string} record
 * @returns {Promise<KeptLayout | null>}
 */
export function readLayout(record) {
  return run('readonly', (store) => store.get(record), (value) => (isLayout(value) ? value : null), null);
}

/**
 * Resolves once the layout is written, with whether it was. Writes run in
 * the order they are asked for: the store's transactions run one after the
 * other, in the order they are made. A listed layout is written with its
 * entry, in the same transaction.
 * @param {string} record
 * @param {KeptLayout} layout
 * @param {{ listed?: boolean }} [options]
 * @returns {Promise<boolean>}
 */
export function writeLayout(record, layout, { listed = false } = {}) {
  return run('readwrite', (store) => {
    store.put({ text: layout.text, name: layout.name, monitors: layout.monitors }, record);
    if (listed) {
      const bytes = new TextEncoder().encode(layout.text).length;
      store.put({ record, name: layout.name, bytes, time: Date.now() }, entryPrefix + record);
    }
  }, () => true, false);
}

/**
 * The listed layouts, the latest first.
 * @returns {Promise<ListedLayout[]>}
 */
export function listedLayouts() {
  return run('readonly', (store) => store.getAll(IDBKeyRange.bound(entryPrefix, `${entryPrefix}\uffff`)), (values) => (Array.isArray(values) ? values.filter(isEntry) : [])
    .sort((a, b) => b.time - a.time), []);
}

/**
 * Removes listed layouts and their entries.
 * @param {ReadonlyArray<string>} records
 * @returns {Promise<boolean>}
 */
export function forgetLayouts(records) {
  return run('readwrite', (store) => {
    for (const record of records) {
      store.delete(record);
      store.delete(entryPrefix + record);
    }
  }, () => true, false);
}
