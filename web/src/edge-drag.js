// Dragging the edge between two neighbours: a press selects the window, and
// only a drag past a few pixels moves the edge. While dragging, the windows
// on both sides take their new sizes, the edge snaps to simple fractions of
// the stack's free room and to other windows' edges, and the readout gives
// the sizes the drop writes. Escape puts everything back; Alt drops the
// snap; Shift gives the element before the edge a fixed size in pixels.
import { byId } from './dom.js';
import { childSizes, edgeAmounts, fractionPosition, snapFractions } from './edge-weights.js';
import { edgeBeside, moveEdge } from './edges.js';

/**
 * @typedef {import('./state.js').PageState} PageState
 * @typedef {import('./edges.js').Edge} Edge
 * @typedef {import('./edge-weights.js').Amount} Amount
 */

// In screen pixels: how near a side a press takes its edge, how far the
// pointer goes before a press becomes a drag, and how near a snap pulls.
const nearSide = 8;
const dragStart = 4;
const snapReach = 6;
// The largest denominator of the fractions an edge snaps to.
const snapDenominator = 8;

/** @param {SVGSVGElement} svg the picture's pixels in one screen pixel */
const screenPixel = (svg) => Number(svg.style.getPropertyValue('--screen-pixel') || 1);

/**
 * The side of a window's rectangle a point is near, or null.
 * @param {Element} rect
 * @param {DOMPoint} at in the picture's pixels
 * @param {number} near
 * @returns {['x' | 'y', 'start' | 'end'] | null}
 */
function sideNear(rect, at, near) {
  const [x, y, width, height] = ['x', 'y', 'width', 'height'].map((a) => Number(rect.getAttribute(a)));
  /** @type {Array<[number, 'x' | 'y', 'start' | 'end']>} */
  const sides = [[Math.abs(at.x - (x + width)), 'x', 'end'], [Math.abs(at.x - x), 'x', 'start'],
    [Math.abs(at.y - (y + height)), 'y', 'end'], [Math.abs(at.y - y), 'y', 'start']];
  const [distance, axis, side] = sides.reduce((best, s) => (s[0] < best[0] ? s : best));
  return distance < near ? [axis, side] : null;
}

/** @param {number} pixels */
const shown = (pixels) => String(Math.round(pixels * 100) / 100);

/**
 * What the readout says of the sizes a drop writes.
 * @param {number} first
 * @param {number} second
 * @param {[number, number] | null} fraction where the edge snapped
 */
export function readoutText(first, second, fraction) {
  return `${fraction ? `${fraction[0]}/${fraction[1]} · ` : ''}${shown(first)} | ${shown(second)} px`;
}

/**
 * The drag of one edge: where the drop would put it, and the picture
 * following it until it is dropped or put back.
 * @param {PageState} state
 * @param {SVGSVGElement} svg
 * @param {Edge} edge
 */
function startDrag(state, svg, edge) {
  const guide = document.createElementNS('http://www.w3.org/2000/svg', 'line');
  guide.setAttribute('class', 'guide');
  svg.append(guide);
  svg.classList.add('dragging');
  const [at, length] = edge.axis === 'x' ? ['x', 'width'] : ['y', 'height'];
  /** @type {Map<string, Element>} */
  const rects = new Map([...svg.querySelectorAll('rect.window')].map((r) => [r.getAttribute('data-group') ?? '', r]));
  const moved = edge.groups.map((groups) => groups.map((g) => rects.get(String(g))).filter((r) => r !== undefined));
  const originals = moved.map((list) => list.map((r) => [r.getAttribute(at) ?? '0', r.getAttribute(length) ?? '0']));
  const before = edge.sizes.slice(0, edge.index).reduce((a, b) => a + b, 0);
  const pair = edge.sizes[edge.index] + edge.sizes[edge.index + 1];
  const relative = !edge.amounts[edge.index].fixed && !edge.amounts[edge.index + 1].fixed;
  const fractions = relative ? snapFractions(edge.amounts, edge.index, snapDenominator) : [];
  // Other windows' edges along the axis, in the stack's pixels, within the pair.
  const ownEdge = before + edge.sizes[edge.index];
  const others = [...new Set([...(state.current?.windows ?? [])].flatMap((w) => (edge.axis === 'x' ? [w.x, w.x + w.width] : [w.y, w.y + w.height])))]
    .map((p) => p - edge.start).filter((p) => p > before && p < before + pair && Math.abs(p - ownEdge) > 1e-6);
  /** @type {Amount[] | null} */
  let amounts = null;

  /** @param {number[]} sizes */
  const draw = (sizes) => {
    let oldStart = edge.start;
    let newStart = edge.start;
    moved.forEach((list, i) => {
      const ratio = edge.sizes[i] > 0 ? sizes[i] / edge.sizes[i] : 1;
      list.forEach((rect, k) => {
        const [a, l] = originals[i][k].map(Number);
        rect.setAttribute(at, String(newStart + (a - oldStart) * ratio));
        rect.setAttribute(length, String(l * ratio));
      });
      oldStart += edge.sizes[i];
      newStart += sizes[i];
    });
    const along = String(edge.start + sizes.slice(0, edge.index + 1).reduce((a, b) => a + b, 0));
    const bounds = svg.viewBox.baseVal;
    const [x1, y1, x2, y2] = edge.axis === 'x' ? [along, '0', along, String(bounds.height)] : ['0', along, String(bounds.width), along];
    guide.setAttribute('x1', x1);
    guide.setAttribute('y1', y1);
    guide.setAttribute('x2', x2);
    guide.setAttribute('y2', y2);
  };

  return {
    /**
     * Follows the pointer.
     * @param {number} position the pointer along the axis, in the picture's pixels
     * @param {{ free: boolean, fixed: boolean }} keys free: no snap; fixed: a size in pixels
     */
    follow(position, { free, fixed }) {
      const reach = snapReach * screenPixel(svg);
      const along = Math.min(Math.max(position - edge.start, before), before + pair);
      /** @type {[number, number] | null} */
      let fraction = null;
      let edgeAt = Math.round(along - before) + before;
      if (!free) {
        fraction = fixed ? null : fractions.find((f) => Math.abs(fractionPosition(edge.amounts, edge.index, edge.extent, f) - along) <= reach) ?? null;
        const nearest = others.reduce((best, p) => (Math.abs(p - along) < Math.abs(best - along) ? p : best), Infinity);
        if (fraction === null && Math.abs(nearest - along) <= reach) edgeAt = nearest;
      }
      amounts = edgeAmounts(edge.amounts, edge.index, edge.extent, edgeAt - before, { fraction, fixed });
      if (amounts === null) {
        byId('readout').textContent = 'The edge cannot go there.';
        return;
      }
      const sizes = childSizes(edge.extent, amounts);
      draw(sizes);
      byId('readout').textContent = readoutText(sizes[edge.index], sizes[edge.index + 1], fraction);
    },
    /** Puts the picture back as it was, and writes the drop when dropped. */
    end(/** @type {boolean} */ dropped) {
      moved.forEach((list, i) => list.forEach((rect, k) => {
        rect.setAttribute(at, originals[i][k][0]);
        rect.setAttribute(length, originals[i][k][1]);
      }));
      guide.remove();
      svg.classList.remove('dragging');
      byId('readout').textContent = '';
      if (dropped && amounts !== null) moveEdge(state, edge, amounts);
    },
  };
}

/**
 * @param {PageState} state
 * @param {(group: number) => void} select
 */
export function listenToDrags(state, select) {
  const picture = byId('picture');
  /** @type {{ id: number, x: number, y: number, edge: Edge, drag: ReturnType<typeof startDrag> | null, svg: SVGSVGElement } | null} */
  let pressed = null;
  // The sides found under a hovering pointer, for the result they were found in.
  /** @type {{ result: unknown, sides: Map<string, boolean> }} */
  let hovered = { result: null, sides: new Map() };

  /** @param {PointerEvent} event */
  const pointIn = (event, /** @type {SVGSVGElement} */ svg) => {
    const matrix = svg.getScreenCTM()?.inverse();
    return matrix ? new DOMPoint(event.clientX, event.clientY).matrixTransform(matrix) : null;
  };
  /** @param {PointerEvent} event */
  const edgeUnder = (event) => {
    const rect = /** @type {Element} */ (event.target).closest('rect.window');
    const svg = picture.querySelector('svg');
    const at = svg && pointIn(event, svg);
    if (!rect || !svg || !at) return null;
    // A finger covers more than a mouse pointer.
    const side = sideNear(rect, at, (event.pointerType === 'touch' ? 2 : 1) * nearSide * screenPixel(svg));
    return side ? { svg, group: Number(rect.getAttribute('data-group')), side } : null;
  };
  const finish = (/** @type {boolean} */ dropped) => {
    const ended = pressed;
    pressed = null;
    if (ended === null) return;
    if (picture.hasPointerCapture(ended.id)) picture.releasePointerCapture(ended.id);
    ended.drag?.end(dropped);
  };

  picture.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    const target = /** @type {Element} */ (event.target).closest('[data-group]');
    const group = target?.getAttribute('data-group');
    if (!group) return;
    picture.focus({ preventScroll: true });
    select(Number(group));
    const under = edgeUnder(event);
    const edge = under && edgeBeside(state, under.group, under.side[0], under.side[1]);
    if (!under || !edge) return;
    event.preventDefault();
    picture.setPointerCapture(event.pointerId);
    pressed = { id: event.pointerId, x: event.clientX, y: event.clientY, edge, drag: null, svg: under.svg };
  });
  picture.addEventListener('pointermove', (event) => {
    if (pressed === null || event.pointerId !== pressed.id) {
      if (event.buttons !== 0) return;
      // The cursor says where a drag would move an edge.
      const under = edgeUnder(event);
      if (hovered.result !== state.current) hovered = { result: state.current, sides: new Map() };
      const key = under ? `${under.group} ${under.side.join(' ')}` : '';
      if (under && !hovered.sides.has(key)) hovered.sides.set(key, edgeBeside(state, under.group, under.side[0], under.side[1]) !== null);
      const resize = under && hovered.sides.get(key) ? under.side[0] : '';
      if (picture.dataset.resize !== resize) picture.dataset.resize = resize;
      return;
    }
    const still = (event.pointerType === 'touch' ? 2 : 1) * dragStart;
    if (pressed.drag === null && Math.hypot(event.clientX - pressed.x, event.clientY - pressed.y) < still) return;
    pressed.drag ??= startDrag(state, pressed.svg, pressed.edge);
    const at = pointIn(event, pressed.svg);
    if (at) pressed.drag.follow(pressed.edge.axis === 'x' ? at.x : at.y, { free: event.altKey, fixed: event.shiftKey });
  });
  picture.addEventListener('pointerup', (event) => { if (event.pointerId === pressed?.id) finish(true); });
  picture.addEventListener('pointercancel', (event) => { if (event.pointerId === pressed?.id) finish(false); });
  picture.addEventListener('lostpointercapture', (event) => { if (event.pointerId === pressed?.id) finish(false); });
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || pressed === null) return;
    event.preventDefault();
    event.stopPropagation();
    finish(false);
  }, { capture: true });
}
