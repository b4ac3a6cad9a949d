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

// The editor's page runs only scripts of this origin (and compiles its
// WebAssembly), as its own meta element says; sent as a header too, it holds
// from the first byte of the page and cannot be dropped from its text. The
// page as one file keeps the policy of its meta element alone, which allows
// its inline script by hash.
export const pagePolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; " +
  "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; base-uri 'none'; form-action 'none'; " +
  "frame-ancestors 'none'";

const allowed = 'GET, HEAD';

// How many connections are held at once and how long each may take: far below
// the 1024 descriptors a process usually has, so that clients which open
// connections and never finish a request cannot shut out everyone else.
export const defaultLimits = {
  connections: 128,
  headersMs: 10000,
  requestMs: 30000,
  idleMs: 5000,
  stalledMs: 30000,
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
  response.writeHead(status, {
    ...securityHeaders,
    'Content-Type': 'text/plain; charset=utf-8',
    ...(status === 405 ? { Allow: allowed } : {}),
  });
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
    ...(found.file === path.join(base, 'index.html') ? { 'Content-Security-Policy': pagePolicy } : {}),
    'Content-Type': types[/** @type {keyof types} */ (path.extname(found.file))] ?? 'application/octet-stream',
    'Content-Length': size,
  });
  if (request.method === 'HEAD') return response.end();
  const stream = createReadStream(found.file);
  stream.on('error', () => response.destroy());
  stream.pipe(response);
}

/**
 * Holds at most `connections` connections: a new one beyond them closes the
 * oldest that is not being answered (one still sending its request, or idle
 * between requests), so a crowd of connections that never finish a request
 * gives way to each client that comes; only when every one is being answered
 * is the new one closed.
 * @param {import('node:http').Server} server
 * @param {number} connections
 */
function capConnections(server, connections) {
  /** @type {Set<import('node:net').Socket>} */
  const open = new Set();
  /** @type {Set<import('node:net').Socket>} */
  const answering = new Set();
  server.on('connection', (socket) => {
    if (open.size >= connections) {
      const idle = [...open].find((held) => !answering.has(held));
      if (!idle) return socket.destroy();
      open.delete(idle);
      idle.destroy();
    }
    open.add(socket);
    socket.on('close', () => {
      open.delete(socket);
      answering.delete(socket);
    });
  });
  server.on('request', (request, response) => {
    answering.add(request.socket);
    response.on('close', () => answering.delete(request.socket));
  });
}

/**
 * Starts serving root; resolves to the server and its address once it listens.
 * @param {string} root
 * @param {number} [port]
 * @param {Partial<typeof defaultLimits>} [overrides] shorter limits, for tests
 */
export function serve(root, port = 0, overrides = {}) {
  const base = path.resolve(root);
  const limits = { ...defaultLimits, ...overrides };
  const server = http.createServer({
    headersTimeout: limits.headersMs,
    requestTimeout: limits.requestMs,
    keepAliveTimeout: limits.idleMs,
    connectionsCheckingInterval: Math.min(1000, limits.headersMs / 2),
  }, (request, response) => {
    respond(base, request, response).catch(() => {
      if (!response.headersSent) answer(response, 500, 'the file could not be read');
      else response.destroy();
    });
  });
  // An answer its client stops reading is given up.
  server.setTimeout(limits.stalledMs, (socket) => socket.destroy());
  capConnections(server, limits.connections);
  // CONNECT asks for a tunnel, which node hands over as a bare socket.
  server.on('connect', (_request, socket) => {
    socket.end(`HTTP/1.1 405 Method Not Allowed\r\nAllow: ${allowed}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
  });
  // A request node cannot even parse (a bad request line, a header too long)
  // gets 400, not a dropped server; one that does not come in time, 408.
  server.on('clientError', (error, socket) => {
    const status = /** @type {NodeJS.ErrnoException} */ (error).code === 'ERR_HTTP_REQUEST_TIMEOUT'
      ? '408 Request Timeout' : '400 Bad Request';
    if (socket.writable) socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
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
