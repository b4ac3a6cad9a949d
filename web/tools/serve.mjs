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

// Sent with every answer: no type guessed from the content, no address handed
// to another site, and no other site may frame the page.
export const securityHeaders = {
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
  'Content-Security-Policy': "frame-ancestors 'none'",
  'X-Frame-Options': 'DENY',
};

/**
 * The file a request's path names under base, or a status to answer with:
 * 400 for a path that is no path or cannot be decoded, 404 for one outside base.
 * @param {string} base an absolute folder
 * @param {string | undefined} target the request's target, as sent
 * @returns {{ file: string } | { status: 400 | 404 }}
 */
export function fileOf(base, target) {
  if (!target || !target.startsWith('/')) return { status: 400 };
  let pathname;
  try {
    pathname = decodeURIComponent(new URL(target, 'http://127.0.0.1').pathname);
  } catch {
    return { status: 400 };
  }
  if (pathname.includes('\0')) return { status: 400 };
  const file = path.join(base, pathname === '/' ? '/index.html' : pathname);
  return file.startsWith(base + path.sep) ? { file } : { status: 404 };
}

/**
 * @param {import('node:http').ServerResponse} response
 * @param {number} status
 * @param {string} text
 */
function answer(response, status, text) {
  response.writeHead(status, { ...securityHeaders, 'Content-Type': 'text/plain; charset=utf-8' });
  response.end(`${text}\n`);
}

/**
 * @param {string} base
 * @param {import('node:http').IncomingMessage} request
 * @param {import('node:http').ServerResponse} response
 */
async function respond(base, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') return answer(response, 405, 'only GET and HEAD');
  const found = fileOf(base, request.url);
  if ('status' in found) return answer(response, found.status, found.status === 400 ? 'bad request' : 'not found');
  let size;
  try {
    const info = await stat(found.file);
    if (!info.isFile()) return answer(response, 404, 'not found');
    size = info.size;
  } catch {
    return answer(response, 404, 'not found');
  }
  response.writeHead(200, {
    ...securityHeaders,
    'Content-Type': types[/** @type {keyof types} */ (path.extname(found.file))] ?? 'application/octet-stream',
    'Content-Length': size,
  });
  if (request.method === 'HEAD') return response.end();
  const stream = createReadStream(found.file);
  stream.on('error', () => response.destroy());
  stream.pipe(response);
}

// Starts serving root; resolves to the server and its address once it listens.
export function serve(root, port = 0) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    respond(base, request, response).catch(() => {
      if (!response.headersSent) answer(response, 500, 'the file could not be read');
      else response.destroy();
    });
  });
  // A request node cannot even parse (a bad request line, a header too long) gets 400, not a dropped server.
  server.on('clientError', (_error, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${/** @type {import('node:net').AddressInfo} */ (server.address()).port}/` }));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const root = process.argv[2] ?? path.join(here, '..', '..', 'build-web', 'site');
  const port = Number(process.argv[3] ?? 8080);
  try {
    const { url } = await serve(root, port);
    console.log(`Tessary editor: ${url}  (Ctrl-C stops it)`);
  } catch (error) {
    const code = /** @type {NodeJS.ErrnoException} */ (error).code;
    const reason = code === 'EADDRINUSE' ? 'is in use by another program; set PORT to another one'
      : code === 'EACCES' ? 'may not be used by this user; set PORT to one above 1023'
        : `cannot be listened on: ${error instanceof Error ? error.message : String(error)}`;
    console.error(`Tessary editor: port ${port} on 127.0.0.1 ${reason}.`);
    process.exit(1);
  }
}
