// What the page says of a result, in words.

/** @param {number} n @param {string} one @param {string} many */
function counted(n, one, many) {
  return `${n} ${n === 1 ? one : many}`;
}

/**
 * The status line: refused, or how many windows are drawn and what was found.
 * @param {{ errors: number, warnings: number, windows: { count: number } }} result
 */
export function statusText(result) {
  const problems = [];
  if (result.errors) problems.push(counted(result.errors, 'error', 'errors'));
  if (result.warnings) problems.push(counted(result.warnings, 'warning', 'warnings'));
  if (result.errors > 0) return `Refused: ${problems.join(', ')}. The converter would write a grid file with zero groups.`;
  return `${counted(result.windows.count, 'window', 'windows')} drawn${problems.length ? `, ${problems.join(', ')}` : ', no problems'}.`;
}

/**
 * The status line's class: refused, warned or clean.
 * @param {{ errors: number, warnings: number }} result
 */
export function statusKind(result) {
  return result.errors > 0 ? 'refused' : result.warnings > 0 ? 'warned' : 'clean';
}

// Large layouts show the head of their window list.
export const windowsListed = 1000;

/**
 * The window list's lines, the first limit windows and a line for the rest.
 * @param {ReadonlyArray<{ group: number, monitor: number, x: string, y: string, width: string, height: string }>} windows
 * @param {number} limit
 */
export function windowTexts(windows, limit) {
  const texts = windows
    .slice(0, limit)
    .map((w) => `Window ${w.group} on monitor ${w.monitor}: ${w.width} by ${w.height} pixels at (${w.x}, ${w.y})`);
  if (windows.length > limit) texts.push(`and ${windows.length - limit} more windows`);
  return texts;
}

/**
 * The status line once the converter's module stopped on a description.
 * @param {string} reason what the module said as it stopped
 */
export function stoppedText(reason) {
  return `The converter stopped on this description (${reason}) and was started afresh; nothing is written for it.`;
}
