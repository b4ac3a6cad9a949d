// Finding a window: by the place of the text the cursor is at, and by its
// group number in the sections of the grid file.

/**
 * The group of the window whose WINDOW element holds the byte offset, or null.
 * @param {ReadonlyArray<{ group: number, offset: number, length: number }>} windows
 * @param {number} offset
 * @returns {number | null}
 */
export function windowAt(windows, offset) {
  const found = windows.find((w) => offset >= w.offset && offset <= w.offset + w.length);
  return found ? found.group : null;
}

/**
 * The sections by their group number, to look up as often as a pointer moves.
 * @param {ReadonlyArray<{ group: number, text: string }>} sections
 * @returns {Map<string, string>}
 */
export function sectionsByGroup(sections) {
  return new Map(sections.map((s) => [String(s.group), s.text]));
}

/**
 * The section of a group, '' for a group the grid file does not hold.
 * @param {Map<string, string>} sections
 * @param {number | string} group as a number, or as the picture's data-group holds it
 */
export function sectionOf(sections, group) {
  return sections.get(String(group)) ?? '';
}

/**
 * The window next to one in a direction: of those whose middle lies that way,
 * the nearest, counting distance across the direction twice. null: none.
 * @param {ReadonlyArray<{ group: number, x: string, y: string, width: string, height: string }>} windows
 * @param {number} group
 * @param {'left' | 'right' | 'up' | 'down'} direction
 * @returns {number | null}
 */
export function neighbourWindow(windows, group, direction) {
  /** @param {{ x: string, y: string, width: string, height: string }} w */
  const middle = (w) => [Number(w.x) + Number(w.width) / 2, Number(w.y) + Number(w.height) / 2];
  const from = windows.find((w) => w.group === group);
  if (!from) return null;
  const [fx, fy] = middle(from);
  const [ax, ay] = { left: [-1, 0], right: [1, 0], up: [0, -1], down: [0, 1] }[direction];
  let best = null;
  let bestScore = Infinity;
  for (const w of windows) {
    if (w.group === group) continue;
    const [x, y] = middle(w);
    const along = (x - fx) * ax + (y - fy) * ay;
    if (along <= 0) continue;
    const score = along + 2 * Math.abs((x - fx) * ay + (y - fy) * ax);
    if (score < bestScore) [best, bestScore] = [w.group, score];
  }
  return best;
}
