// The live layout editor: every change of the description or of a monitor is
// run through the converter's own code, and the picture, the diagnostics and
// the grid file follow it.
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { lintGutter, setDiagnostics } from '@codemirror/lint';
import { EditorState, StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView, drawSelection, highlightActiveLine, keymap, lineNumbers } from '@codemirror/view';

import { byteOffsets, inspect, loadEngine, shownGrid } from './engine.js';
import { layoutLanguage } from './language.js';

const presets = ['1920x1080', '2560x1440', '3440x1440', '3840x2160', '1080x1920'];
const storageKey = 'tessary.description';
const fragmentKey = 'layout=';
const encoder = new TextEncoder();
// Large layouts show the head of their grid file and of their window list.
const gridBytesShown = 32768;
const windowsListed = 1000;

const $ = (id) => document.getElementById(id);

// The monitors set in the page: number -> { size: 'WxH', x: '', y: '' }; an
// empty origin stands the monitor beside the ones before it.
const monitorSettings = new Map();
let layoutName = 'layout';
let current = null;  // what the checks said of the text as it is
let shown = null;    // the last result without errors: the one the picture shows
let toPosition = (offset) => offset;
let sections = null;

// --- The element of the description that a window comes from, marked.
const markElement = StateEffect.define();
const elementMark = Decoration.mark({ class: 'cm-marked-element' });
const markedElement = StateField.define({
  create: () => Decoration.none,
  update(marks, transaction) {
    marks = marks.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (effect.is(markElement)) {
        marks = effect.value ? Decoration.set([elementMark.range(effect.value.from, effect.value.to)]) : Decoration.none;
      }
    }
    return marks;
  },
  provide: (field) => EditorView.decorations.from(field),
});

// --- Keeping the description: in the address, to share, and in local storage.
function encodeFragment(text) {
  let binary = '';
  for (const byte of encoder.encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function decodeFragment(fragment) {
  const binary = atob(fragment.replace(/-/g, '+').replace(/_/g, '/'));
  return new TextDecoder().decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

let rememberLater = null;

// Kept a moment after typing stops, so that keystrokes do not wait for it.
function rememberSoon(text) {
  clearTimeout(rememberLater);
  rememberLater = setTimeout(() => remember(text), 300);
}

function remember(text) {
  window.history.replaceState(null, '', `#${fragmentKey}${encodeFragment(text)}`);
  try {
    localStorage.setItem(storageKey, text);
  } catch {
    // A full or refused storage only means a reload starts from the address.
  }
}

function startingText() {
  const hash = location.hash.slice(1);
  if (hash.startsWith(fragmentKey)) {
    try {
      return decodeFragment(hash.slice(fragmentKey.length));
    } catch {
      // An address cut short falls back to what was kept.
    }
  }
  return localStorage.getItem(storageKey);
}

// --- Monitors.
function signed(value) {
  return value.startsWith('-') ? value : `+${value}`;
}

function geometryText() {
  return [...monitorSettings]
    .map(([number, s]) => `${number}=${s.size}${s.x !== '' && s.y !== '' ? signed(s.x) + signed(s.y) : ''}`)
    .join(';');
}

function monitorRow(monitor) {
  const setting = monitorSettings.get(monitor.number) ?? { size: `${monitor.width}x${monitor.height}`, x: '', y: '' };
  const [width, height] = setting.size.split('x');
  const row = document.createElement('fieldset');
  row.className = 'monitor';
  row.dataset.monitor = monitor.number;
  const id = `monitor-${monitor.number}`;
  row.innerHTML = `<legend>Monitor ${monitor.number}</legend>
    <label>Size <select id="${id}-preset"></select></label>
    <label>Width <input id="${id}-width" type="number" min="1" max="1000000" value="${width}"></label>
    <label>Height <input id="${id}-height" type="number" min="1" max="1000000" value="${height}"></label>
    <label>X <input id="${id}-x" type="number" placeholder="auto" value="${setting.x}"></label>
    <label>Y <input id="${id}-y" type="number" placeholder="auto" value="${setting.y}"></label>`;
  const preset = row.querySelector('select');
  for (const size of [...presets, 'custom']) preset.add(new Option(size === '1080x1920' ? '1080x1920 upright' : size, size));
  preset.value = presets.includes(setting.size) ? setting.size : 'custom';
  const read = () => ({
    size: `${row.querySelector(`#${id}-width`).value}x${row.querySelector(`#${id}-height`).value}`,
    x: row.querySelector(`#${id}-x`).value.trim(),
    y: row.querySelector(`#${id}-y`).value.trim(),
  });
  preset.addEventListener('change', () => {
    if (preset.value !== 'custom') {
      const [w, h] = preset.value.split('x');
      row.querySelector(`#${id}-width`).value = w;
      row.querySelector(`#${id}-height`).value = h;
    }
    monitorSettings.set(monitor.number, read());
    refresh();
  });
  for (const input of row.querySelectorAll('input')) {
    input.addEventListener('change', () => {
      const setting = read();
      preset.value = presets.includes(setting.size) ? setting.size : 'custom';
      monitorSettings.set(monitor.number, setting);
      refresh();
    });
  }
  return row;
}

function showMonitors(result) {
  const panel = $('monitors');
  const shown = [...panel.querySelectorAll('fieldset')].map((f) => Number(f.dataset.monitor));
  const wanted = result.monitors.map((m) => m.number);
  if (shown.join() === wanted.join()) return;
  panel.replaceChildren(...result.monitors.map(monitorRow));
}

// --- What the checks say.
function showDiagnostics(view, result) {
  const length = view.state.doc.length;
  const marks = [];
  const mark = (d, severity) => {
    if (!d.placed) return;
    let from = Math.min(toPosition(d.offset), length);
    if (from === length && length > 0) from = length - 1;
    marks.push({ from, to: Math.min(from + 1, length), severity, message: d.message, source: 'tessary-preview --check' });
  };
  for (const d of result.diagnostics) {
    mark(d, d.severity);
    for (const note of d.notes) mark(note, 'info');
  }
  view.dispatch(setDiagnostics(view.state, marks));
  $('report').textContent = result.report;
  const problems = [];
  if (result.errors) problems.push(`${result.errors} ${result.errors === 1 ? 'error' : 'errors'}`);
  if (result.warnings) problems.push(`${result.warnings} ${result.warnings === 1 ? 'warning' : 'warnings'}`);
  $('status').textContent =
    result.errors > 0
      ? `Refused: ${problems.join(', ')}. The converter would write a grid file with zero groups.`
      : `${result.windows.length} ${result.windows.length === 1 ? 'window' : 'windows'} drawn` +
        (problems.length ? `, ${problems.join(', ')}` : ', no problems') + '.';
  $('status').className = result.errors > 0 ? 'refused' : result.warnings > 0 ? 'warned' : 'clean';
}

// --- The picture and its text alternative.
// The picture's lines as last drawn: one element a line between the <svg>
// line and the last, so that a change redraws only the elements it touches.
let pictureLines = [];

function showPicture(result) {
  const svg = result.svg.read();
  const lines = svg.split('\n');
  const container = $('picture');
  const root = container.querySelector('svg');
  const changed = [];
  if (root && lines.length === pictureLines.length && lines[1] === pictureLines[1]) {
    for (let i = 2; i < lines.length - 2; i++) if (lines[i] !== pictureLines[i]) changed.push(i);
  }
  if (!root || changed.length > lines.length / 4 || lines.length !== pictureLines.length || lines[1] !== pictureLines[1]) {
    container.innerHTML = svg;
  } else {
    const holder = document.createElementNS('http://www.w3.org/2000/svg', 'g');
    for (const i of changed) {
      holder.innerHTML = lines[i];
      root.children[i - 2].replaceWith(holder.firstElementChild);
    }
  }
  pictureLines = lines;
  showWindowList(result);
}

function showWindowList(result) {
  const texts = result.windows
    .slice(0, windowsListed)
    .map((w) => `Window ${w.group} on monitor ${w.monitor}: ${w.width} by ${w.height} pixels at (${w.x}, ${w.y})`);
  if (result.windows.length > windowsListed) texts.push(`and ${result.windows.length - windowsListed} more windows`);
  const list = $('windows');
  while (list.children.length > texts.length) list.lastElementChild.remove();
  texts.forEach((text, i) => {
    let item = list.children[i];
    if (!item) item = list.appendChild(document.createElement('li'));
    if (item.textContent !== text) item.textContent = text;
    const group = result.windows[i]?.group;
    if (group === undefined) delete item.dataset.group;
    else if (item.dataset.group !== String(group)) item.dataset.group = group;
  });
}

function markWindow(group) {
  for (const marked of document.querySelectorAll('.marked')) marked.classList.remove('marked');
  if (group === null) return;
  for (const element of document.querySelectorAll(`#picture rect.window[data-group="${group}"], #windows li[data-group="${group}"]`)) {
    element.classList.add('marked');
  }
}

// --- The grid file.
function showGrid(result) {
  let shownText = 'The converter writes no grid file for this description.';
  if (result.grid.exists) {
    const head = result.grid.head(gridBytesShown);
    shownText = head.replace(/\r\n/g, '\n');
    if (head.length < result.gridBytes) shownText += `… ${result.gridBytes} bytes in all: download the grid file for the rest.\n`;
  }
  $('grid').textContent = shownText;
  $('download').disabled = !result.grid.exists;
  $('copy').disabled = !result.grid.exists;
}

function sectionOf(group) {
  if (!shown) return '';
  if (!sections) {
    sections = new Map();
    for (const match of shownGrid().matchAll(/^\[(-?\d+)\]\r\n(?: {2}.*\r\n){8}/gm)) sections.set(match[1], match[0]);
  }
  return (sections.get(String(group)) ?? '').replace(/\r\n/g, '\n');
}

function pointAt(view, group) {
  markWindow(group);
  const found = shown?.windows.find((w) => String(w.group) === String(group));
  $('section').textContent = found ? sectionOf(group) : '';
  // The element is marked only while the text is the one the picture shows.
  const marked = found && shown === current;
  view.dispatch({
    effects: markElement.of(
      marked ? { from: toPosition(found.offset), to: toPosition(found.offset + found.length) } : null,
    ),
  });
}

// --- Running the converter's code.
let editor = null;

function refresh() {
  const text = editor.state.doc.toString();
  const result = inspect(text, geometryText(), `${layoutName}.stack`);
  if (result.geometryError) {
    $('status').textContent = result.geometryError;
    $('status').className = 'refused';
    return;
  }
  current = result;
  toPosition = byteOffsets(text, result.bytes);
  showDiagnostics(editor, result);
  showGrid(result);
  if (result.errors === 0) {
    shown = result;
    sections = null;
    showPicture(result);
    showMonitors(result);
  }
  rememberSoon(text);
  document.body.dataset.updates = String(Number(document.body.dataset.updates ?? 0) + 1);
}

function windowAtCursor(state) {
  if (!current || current !== shown) return null;
  const offset = encoder.encode(state.doc.sliceString(0, state.selection.main.head)).length;
  const found = current.windows.find((w) => offset >= w.offset && offset <= w.offset + w.length);
  return found ? found.group : null;
}

function setText(text) {
  editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: text } });
}

async function loadExamples() {
  const examples = await (await fetch('examples/index.json')).json();
  const menu = $('examples');
  for (const example of examples) menu.add(new Option(example.name, example.name));
  menu.addEventListener('change', async () => {
    const example = examples.find((e) => e.name === menu.value);
    if (!example) return;
    const text = await (await fetch(`examples/${example.name}.stack`)).text();
    layoutName = example.name;
    monitorSettings.clear();
    for (const [number, size, x, y] of example.monitors) monitorSettings.set(number, { size, x, y });
    $('monitors').replaceChildren();
    setText(text);
    menu.value = '';
  });
  return examples;
}

function download() {
  if (!current || !current.grid.exists) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([current.grid.read()], { type: 'application/octet-stream' }));
  link.download = `${layoutName}.grid`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

async function main() {
  await loadEngine();
  const examples = await loadExamples();
  let text = startingText();
  if (text === null) {
    text = await (await fetch('examples/sidebar.stack')).text();
    layoutName = 'sidebar';
  }
  editor = new EditorView({
    parent: $('editor'),
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(),
        EditorView.lineWrapping,
        history(),
        drawSelection(),
        highlightActiveLine(),
        keymap.of([...defaultKeymap, ...historyKeymap]),
        layoutLanguage,
        lintGutter(),
        markedElement,
        EditorView.contentAttributes.of({ 'aria-label': 'Layout description' }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) queueMicrotask(refresh);
          else if (update.selectionSet) markWindow(windowAtCursor(update.state));
        }),
      ],
    }),
  });
  const picture = $('picture');
  picture.addEventListener('mouseover', (event) => {
    const target = event.target.closest('[data-group]');
    if (target) pointAt(editor, target.dataset.group);
  });
  picture.addEventListener('mouseleave', () => pointAt(editor, null));
  $('windows').addEventListener('mouseover', (event) => {
    const item = event.target.closest('li[data-group]');
    if (item) pointAt(editor, item.dataset.group);
  });
  $('download').addEventListener('click', download);
  $('copy').addEventListener('click', () => navigator.clipboard.writeText(current.grid.read()));
  $('share').addEventListener('click', () => navigator.clipboard.writeText(location.href));
  refresh();
  document.body.dataset.ready = 'true';
  document.body.dataset.examples = examples.length;
}

main();
