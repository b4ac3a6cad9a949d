// Builds the editor into a folder that any static web server can serve:
//   node tools/build.mjs WASM_DIR OUT_DIR
// WASM_DIR holds tessary_editor.mjs and .wasm from the emscripten build.
import { copyFile, mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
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
