// Where the edge between two neighbours of a stack goes: the numbers that put
// it exactly where it was dropped, and the sizes those numbers give, worked
// out as the converter divides a stack: fixed elements take their pixels, the
// relative ones share the rest by weight.

/**
 * @typedef {{ value: number, fixed: boolean }} Amount an element's number: a weight, or pixels when fixed
 */

// Weights stay within the converter's 32-bit amounts.
const largestWeight = 2 ** 31 - 1;

/** @param {number} a @param {number} b */
function gcd(a, b) {
  let [x, y] = [Math.abs(a), Math.abs(b)];
  while (y !== 0) [x, y] = [y, x % y];
  return x;
}

/**
 * A value drawn in pixels as the fraction it is: the picture's numbers are
 * shares of whole monitor sizes, fractions of small denominators.
 * @param {number} value
 * @returns {[number, number]} numerator, denominator
 */
function fractionOf(value) {
  let [h0, h1, k0, k1] = [0, 1, 1, 0];
  let rest = value;
  for (let step = 0; step < 32; step++) {
    const whole = Math.floor(rest);
    [h0, h1] = [h1, whole * h1 + h0];
    [k0, k1] = [k1, whole * k1 + k0];
    if (k1 > 100000 || Math.abs(value - h1 / k1) < 1e-9 * Math.max(1, Math.abs(value))) break;
    rest = 1 / (rest - whole);
    if (!Number.isFinite(rest)) break;
  }
  return [h1, k1];
}

/**
 * The sizes of a stack's elements along it.
 * @param {number} extent the stack's size along its axis, in pixels
 * @param {ReadonlyArray<Amount>} amounts
 */
export function childSizes(extent, amounts) {
  const fixedTotal = amounts.reduce((sum, a) => sum + (a.fixed ? a.value : 0), 0);
  const weights = amounts.reduce((sum, a) => sum + (a.fixed ? 0 : a.value), 0);
  return amounts.map((a) => (a.fixed ? a.value : weights > 0 ? ((extent - fixedTotal) * a.value) / weights : 0));
}

/**
 * The edge of two relative neighbours put at P/Q of the stack's free room,
 * counted from its start: the pair gets the smallest whole weights for it, and
 * the stack's other relative elements are scaled along only as far as they
 * must be to keep their room.
 * @param {ReadonlyArray<Amount>} amounts
 * @param {number} index the element before the edge
 * @param {number} p
 * @param {number} q
 * @returns {Amount[] | null}
 */
function relativeEdge(amounts, index, p, q) {
  const weights = amounts.reduce((sum, a) => sum + (a.fixed ? 0 : a.value), 0);
  const before = amounts.slice(0, index).reduce((sum, a) => sum + (a.fixed ? 0 : a.value), 0);
  const pair = amounts[index].value + amounts[index + 1].value;
  const wanted = p * weights - q * before;  // the first one's weight, times q
  if (wanted <= 0 || wanted >= q * pair) return null;
  let scale = q / gcd(q, wanted);
  let first = (scale * wanted) / q;
  let second = scale * pair - first;
  const others = amounts.filter((a, i) => !a.fixed && i !== index && i !== index + 1);
  const common = others.length === 0 ? gcd(first, second) : gcd(gcd(first, second), scale);
  [first, second, scale] = [first / common, second / common, scale / common];
  const result = amounts.map((a, i) => {
    if (i === index) return { value: first, fixed: false };
    if (i === index + 1) return { value: second, fixed: false };
    return a.fixed || others.length === 0 ? a : { value: a.value * scale, fixed: false };
  });
  return result.every((a) => Number.isSafeInteger(a.value) && a.value <= largestWeight) ? result : null;
}

/**
 * The numbers that move the edge after element index so that this element
 * is size pixels along the stack, or, for two relative neighbours, puts the
 * edge at the fraction given of the stack's free room. A fixed element gets
 * whole pixels; with fixed, the element before the edge is given its size in
 * pixels whatever it was. null: the edge cannot go there.
 * @param {ReadonlyArray<Amount>} amounts
 * @param {number} index
 * @param {number} extent the stack's size along its axis, in pixels
 * @param {number} size
 * @param {{ fraction?: [number, number] | null, fixed?: boolean }} [options]
 * @returns {Amount[] | null}
 */
export function edgeAmounts(amounts, index, extent, size, { fraction = null, fixed = false } = {}) {
  const [first, second] = [amounts[index], amounts[index + 1]];
  if (!first || !second) return null;
  const sizes = childSizes(extent, amounts);
  const pair = sizes[index] + sizes[index + 1];
  const result = [...amounts];
  if (fixed || first.fixed) {
    const pixels = Math.round(size);
    result[index] = { value: pixels, fixed: true };
    if (second.fixed) result[index + 1] = { value: Math.round(pair) - pixels, fixed: true };
    return pixels > 0 && (!second.fixed || Math.round(pair) - pixels > 0) ? result : null;
  }
  if (second.fixed) {
    const pixels = Math.round(pair - size);
    result[index + 1] = { value: pixels, fixed: true };
    return pixels > 0 ? result : null;
  }
  if (fraction !== null) return relativeEdge(amounts, index, fraction[0], fraction[1]);
  // The fraction of the free room at which the edge stands with the element at size.
  const fixedTotal = amounts.reduce((sum, a) => sum + (a.fixed ? a.value : 0), 0);
  const weights = amounts.reduce((sum, a) => sum + (a.fixed ? 0 : a.value), 0);
  const before = amounts.slice(0, index).reduce((sum, a) => sum + (a.fixed ? 0 : a.value), 0);
  const [freeN, freeD] = fractionOf(extent - fixedTotal);
  const [sizeN, sizeD] = fractionOf(size);
  if (freeN <= 0) return null;
  // before / weights + size / free
  const p = before * freeN * sizeD + sizeN * freeD * weights;
  const q = weights * freeN * sizeD;
  const common = gcd(p, q);
  if (!Number.isSafeInteger(p) || !Number.isSafeInteger(q)) return null;
  return relativeEdge(amounts, index, p / common, q / common);
}

/**
 * The fractions an edge of two relative neighbours snaps to, simplest first:
 * every p/q of the stack's free room that lies between the pair's outer edges.
 * @param {ReadonlyArray<Amount>} amounts
 * @param {number} index
 * @param {number} largest the largest denominator
 * @returns {Array<[number, number]>}
 */
export function snapFractions(amounts, index, largest = 12) {
  const weights = amounts.reduce((sum, a) => sum + (a.fixed ? 0 : a.value), 0);
  const before = amounts.slice(0, index).reduce((sum, a) => sum + (a.fixed ? 0 : a.value), 0);
  const after = before + amounts[index].value + amounts[index + 1].value;
  /** @type {Array<[number, number]>} */
  const found = [];
  for (let q = 2; q <= largest; q++) {
    for (let p = 1; p < q; p++) {
      if (gcd(p, q) === 1 && p * weights > q * before && p * weights < q * after) found.push([p, q]);
    }
  }
  return found;
}

/**
 * Where, from the stack's start, an edge stands that lies at p/q of the free
 * room: the fixed elements before it, and that part of the free room.
 * @param {ReadonlyArray<Amount>} amounts
 * @param {number} index the element before the edge
 * @param {number} extent
 * @param {[number, number]} fraction
 */
export function fractionPosition(amounts, index, extent, [p, q]) {
  const fixedTotal = amounts.reduce((sum, a) => sum + (a.fixed ? a.value : 0), 0);
  const fixedBefore = amounts.slice(0, index + 1).reduce((sum, a) => sum + (a.fixed ? a.value : 0), 0);
  return fixedBefore + ((extent - fixedTotal) * p) / q;
}
