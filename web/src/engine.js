// The converter's own code, compiled to WebAssembly, behind one call.
const encoder = new TextEncoder();

let module = null;

export async function loadEngine() {
  const { default: createTessary } = await import('./tessary_editor.mjs');
  module = await createTessary({ locateFile: (file) => new URL(file, import.meta.url).href });
}

function copyIn(bytes) {
  const at = module._malloc(bytes.length + 1);
  module.HEAPU8.set(bytes, at);
  module.HEAPU8[at + bytes.length] = 0;
  return at;
}

// A text the module holds, read out when first wanted and only while it is the latest.
class LazyText {
  constructor(at) {
    this.at = at;
    this.text = null;
    this.generation = generation;
  }
  get exists() {
    return this.at !== 0;
  }
  read() {
    if (this.text === null && this.at !== 0) {
      if (this.generation !== generation) throw new Error('the module has moved on to a newer description');
      this.text = module.UTF8ToString(this.at);
    }
    return this.text;
  }
  // Up to about maxBytes of its start, whole lines.
  head(maxBytes) {
    if (this.text !== null || this.at === 0) return this.read();
    if (this.generation !== generation) throw new Error('the module has moved on to a newer description');
    const start = module.UTF8ToString(this.at, maxBytes);
    return start.slice(0, start.lastIndexOf('\n') + 1);
  }
}

let generation = 0;

// What tessary-preview --check says of the description and what tessary
// writes for it, at the monitor geometry ("1=1920x1080;2=1080x1920+1920+0").
export function inspect(text, geometry, name) {
  generation++;
  const bytes = encoder.encode(text);
  const textAt = copyIn(bytes);
  const geometryAt = copyIn(encoder.encode(geometry));
  const nameAt = copyIn(encoder.encode(name));
  try {
    const answer = module.UTF8ToString(module._tessaryInspect(textAt, bytes.length, geometryAt, nameAt));
    return { ...JSON.parse(answer), bytes, grid: new LazyText(module._tessaryGrid()), svg: new LazyText(module._tessarySvg()) };
  } finally {
    module._free(textAt);
    module._free(geometryAt);
    module._free(nameAt);
  }
}

// The grid file of the latest description without an error, the one whose picture is shown.
export function shownGrid() {
  return module.UTF8ToString(module._tessaryShownGrid());
}

// Maps byte offsets of the text's UTF-8 form to positions in the string.
export function byteOffsets(text, bytes) {
  if (bytes.length === text.length) return (offset) => offset;
  const positions = new Uint32Array(bytes.length + 1);
  let byte = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.codePointAt(i);
    const size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    for (let k = 0; k < size; k++) positions[byte + k] = i;
    byte += size;
    if (code >= 0x10000) i++;
  }
  positions[byte] = text.length;
  return (offset) => positions[Math.min(offset, bytes.length)];
}
