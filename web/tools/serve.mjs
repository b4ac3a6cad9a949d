// Serves a built editor folder on 127.0.0.1: node tools/serve.mjs [FOLDER] [PORT]
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.stack': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.map': 'application/json',
};

// Starts serving root; resolves to the server and its address once it listens.
export function serve(root, port = 0) {
  const base = path.resolve(root);
  const server = http.createServer(async (request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const file = path.join(base, decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    try {
      if (!file.startsWith(base + path.sep) || !(await stat(file)).isFile()) throw new Error('not served');
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
      createReadStream(file).pipe(response);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${/** @type {import('node:net').AddressInfo} */ (server.address()).port}/` }));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const root = process.argv[2] ?? path.join(here, '..', '..', 'build-web', 'site');
  const { url } = await serve(root, Number(process.argv[3] ?? 8080));
  console.log(`Tessary editor: ${url}  (Ctrl-C stops it)`);
}
