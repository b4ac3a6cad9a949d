// The windows of a result as columns of numbers: the worker hands them to the
// page without a copy, where ten thousand records, each an object of eight
// fields, would take the page longer to receive than a frame lasts.

/**
 * @typedef {{ group: number, monitor: number, x: string, y: string, width: string, height: string,
 *   offset: number, length: number }} WindowRecord as the module makes it
 * @typedef {{ group: number, monitor: number, x: number, y: number, width: number, height: number,
 *   offset: number, length: number }} PlacedWindow in pixels; offset and length in bytes of the text
 * @typedef {{ groups: Float64Array, monitors: Int32Array, offsets: Float64Array, lengths: Float64Array,
 *   boxes: Float64Array }} WindowColumns boxes: x, y, width and height of each window in turn
 */

/**
 * @param {ReadonlyArray<WindowRecord>} records
 * @returns {WindowColumns}
 */
export function windowColumns(records) {
  const n = records.length;
  const columns = {
    groups: new Float64Array(n), monitors: new Int32Array(n), offsets: new Float64Array(n), lengths: new Float64Array(n),
    boxes: new Float64Array(4 * n),
  };
  records.forEach((w, i) => {
    columns.groups[i] = w.group;
    columns.monitors[i] = w.monitor;
    columns.offsets[i] = w.offset;
    columns.lengths[i] = w.length;
    columns.boxes.set([Number(w.x), Number(w.y), Number(w.width), Number(w.height)], 4 * i);
  });
  return columns;
}

/**
 * What a message moves rather than copies.
 * @param {WindowColumns} columns
 * @returns {ArrayBuffer[]}
 */
export function columnBuffers(columns) {
  return [columns.groups, columns.monitors, columns.offsets, columns.lengths, columns.boxes].map((c) => /** @type {ArrayBuffer} */ (c.buffer));
}

export class WindowTable {
  /** @param {WindowColumns} columns */
  constructor(columns) {
    this.columns = columns;
  }

  get count() {
    return this.columns.groups.length;
  }

  /**
   * @param {number} i
   * @returns {PlacedWindow}
   */
  window(i) {
    const { groups, monitors, offsets, lengths, boxes } = this.columns;
    return {
      group: groups[i], monitor: monitors[i], x: boxes[4 * i], y: boxes[4 * i + 1], width: boxes[4 * i + 2],
      height: boxes[4 * i + 3], offset: offsets[i], length: lengths[i],
    };
  }

  /**
   * The window of a group, or null.
   * @param {number} group
   */
  byGroup(group) {
    const i = this.columns.groups.indexOf(group);
    return i < 0 ? null : this.window(i);
  }

  /**
   * The group of the window whose WINDOW element holds the byte offset, ends included; or null.
   * @param {number} offset
   * @returns {number | null}
   */
  groupAt(offset) {
    const { groups, offsets, lengths } = this.columns;
    for (let i = 0; i < groups.length; i++) if (offset >= offsets[i] && offset <= offsets[i] + lengths[i]) return groups[i];
    return null;
  }

  /** @returns {Generator<PlacedWindow>} */
  * [Symbol.iterator]() {
    for (let i = 0; i < this.count; i++) yield this.window(i);
  }
}
