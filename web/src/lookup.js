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
