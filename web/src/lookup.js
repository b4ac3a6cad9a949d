// Finding a window's section of the grid file by its group number, and the
// window next to another.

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
 * @param {Iterable<{ group: number, x: number, y: number, width: number, height: number }>} windows
 * @param {number} group
 * @param {'left' | 'right' | 'up' | 'down'} direction
 * @returns {number | null}
 */
export function neighbourWindow(windows, group, direction) {
  /** @param {{ x: number, y: number, width: number, height: number }} w */
  const middle = (w) => [w.x + w.width / 2, w.y + w.height / 2];
  const from = [...windows].find((w) => w.group === group);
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
