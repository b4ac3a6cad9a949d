// Builds the editor into a folder that any static web server can serve:
//   node tools/build.mjs WASM_DIR OUT_DIR
// WASM_DIR holds tessary_editor.mjs and .wasm from the emscripten build.
import { copyFile, mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { createHash } from 'node:crypto';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

const web = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const [wasmDir, out] = process.argv.slice(2).map((p) => path.resolve(p));
if (!wasmDir || !out) {
  console.error('usage: node tools/build.mjs WASM_DIR OUT_DIR');
  process.exit(2);
}

await mkdir(path.join(out, 'examples'), { recursive: true });
await build({
  entryPoints: [path.join(web, 'src', 'main.js'), path.join(web, 'src', 'engine-worker.js')],
  bundle: true,
  format: 'esm',
  minify: true,
  sourcemap: true,
  target: 'es2020',
  outdir: out,
  external: ['./tessary_editor.mjs'],
  logLevel: 'warning',
});
for (const file of ['index.html', 'style.css']) await copyFile(path.join(web, 'src', file), path.join(out, file));
for (const file of ['tessary_editor.mjs', 'tessary_editor.wasm']) await copyFile(path.join(wasmDir, file), path.join(out, file));

// The project's examples, each with the --monitor values its picture is drawn
// with (NAME.args, one argument a line), which the page reads as the preview does.
const examplesDir = path.join(web, '..', 'examples');
const examples = [];
for (const file of (await readdir(examplesDir)).filter((f) => f.endsWith('.stack')).sort()) {
  const name = file.slice(0, -'.stack'.length);
  await copyFile(path.join(examplesDir, file), path.join(out, 'examples', file));
  const monitors = [];
  const args = path.join(examplesDir, `${name}.args`);
  if (existsSync(args)) {
    const words = (await readFile(args, 'utf8')).split('\n').filter(Boolean);
    words.forEach((word, i) => {
      if (word === '--monitor' && i + 1 < words.length) monitors.push(words[i + 1]);
    });
  }
  examples.push({ name, monitors });
}
await writeFile(path.join(out, 'examples', 'index.json'), JSON.stringify(examples, null, 2));
console.log(`editor built in ${out}`);

// The editor as one file that opens from disk: the page's script, the worker's
// (with the module and its WebAssembly in it) and the examples inlined, under
// a content security policy that allows that one script by its hash.
const wasm = await readFile(path.join(wasmDir, 'tessary_editor.wasm'));
const inlineModule = {
  name: 'inline-module',
  setup(builder) {
    builder.onResolve({ filter: /^\.\/engine-module\.js$/ }, () => ({ path: 'engine-module', namespace: 'inline' }));
    builder.onLoad({ filter: /.*/, namespace: 'inline' }, () => ({
      resolveDir: wasmDir,
      contents: `import createTessary from './tessary_editor.mjs';
const wasm = Uint8Array.from(atob(${JSON.stringify(wasm.toString('base64'))}), (c) => c.charCodeAt(0));
export const createEngineModule = () => createTessary({ wasmBinary: wasm, locateFile: (file) => file });`,
    }));
  },
};
const bundled = async (entry, format, plugins = []) => {
  const result = await build({
    entryPoints: [path.join(web, 'src', entry)], bundle: true, format, minify: true, target: 'es2020',
    write: false, plugins, logLevel: 'warning',
    // A classic worker has no import.meta: the module's own address is the blob's.
    define: format === 'iife' ? { 'import.meta.url': 'self.location.href' } : {},
  });
  return result.outputFiles[0].text;
};
const workerScript = await bundled('engine-worker.js', 'iife', [inlineModule]);
const pageScript = await bundled('main.js', 'esm');
const exampleTexts = {};
for (const { name } of examples) exampleTexts[name] = await readFile(path.join(examplesDir, `${name}.stack`), 'utf8');
// Text inside <script> must not close it.
const inScript = (text) => text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');
const hash = createHash('sha256').update(inScript(pageScript)).digest('base64');
const policy = `default-src 'none'; script-src 'sha256-${hash}' 'wasm-unsafe-eval'; worker-src blob:; ` +
  "style-src 'unsafe-inline'; img-src data: blob:; base-uri 'none'; form-action 'none'";
let page = await readFile(path.join(web, 'src', 'index.html'), 'utf8');
const replaceOnce = (from, to) => {
  if (!page.includes(from)) throw new Error(`index.html no longer holds ${from}`);
  page = page.replace(from, () => to);
};
replaceOnce(page.match(/<meta http-equiv="Content-Security-Policy"\s+content="[^"]*">/)[0],
  `<meta http-equiv="Content-Security-Policy" content="${policy}">`);
replaceOnce('<link rel="stylesheet" href="style.css">', `<style>\n${await readFile(path.join(web, 'src', 'style.css'), 'utf8')}</style>`);
replaceOnce('<script type="module" src="main.js"></script>',
  `<script type="text/plain" id="worker-source">${inScript(workerScript)}</script>\n` +
  `<script type="application/json" id="examples-data">${inScript(JSON.stringify({ list: examples, texts: exampleTexts }))}</script>\n` +
  `<script type="module">${inScript(pageScript)}</script>`);
await writeFile(path.join(out, 'tessary-editor.html'), page);
console.log(`editor as one file: ${path.join(out, 'tessary-editor.html')}`);
