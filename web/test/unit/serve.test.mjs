// The local server: what it answers to requests any page could send it, and
// how it says that its port is taken.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { defaultLimits, pagePolicy, serve } from '../../tools/serve.mjs';

const script = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'tools', 'serve.mjs');

// Sends raw bytes and gives back the status line and headers of the answer.
function send(port, bytes) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(bytes));
    let received = '';
    socket.on('data', (chunk) => { received += chunk.toString('latin1'); });
    socket.on('end', () => resolve(received));
    socket.on('error', reject);
  });
}

const statusOf = (answer) => Number(answer.split(' ')[1]);

// Opens connections that send the start of a request and never finish it,
// each settled once it is connected or closed; gives back the sockets.
async function halfOpen(port, count) {
  const sockets = [];
  for (let i = 0; i < count; i++) {
    const socket = net.connect(port, '127.0.0.1');
    socket.on('error', () => {});
    await Promise.race([once(socket, 'connect'), once(socket, 'close')]);
    if (!socket.destroyed) socket.write('GET / HTTP/1.1\r\nHost: x\r\n');
    sockets.push(socket);
  }
  return sockets;
}

// The time a whole request takes to be answered, and its answer.
async function timed(port) {
  const start = performance.now();
  const received = await send(port, 'GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n');
  return { ms: performance.now() - start, received };
}

describe('the local server', () => {
  let server;
  let port;
  before(async () => {
    const folder = mkdtempSync(path.join(tmpdir(), 'tessary-serve-'));
    writeFileSync(path.join(folder, 'index.html'), '<!doctype html>');
    ({ server } = await serve(folder));
    port = server.address().port;
  });
  after(() => server.close());

  test('answers each request for what it is, and keeps serving after any of them', async () => {
    const cases = [
      ['GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 200],
      ['GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 200],
      ['GET /% HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 400],
      ['GET /%E0%A4%A HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 400],
      ['GET /a%00b HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 400],
      ['GET * HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 400],
      ['GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 404],
      ['GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 404],
      ['GET /missing.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 404],
      ['POST / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n', 405],
      ['CONNECT example.org:443 HTTP/1.1\r\nHost: example.org:443\r\n\r\n', 405],
      ['NOT A REQUEST\r\n\r\n', 400],
      [`GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX: ${'a'.repeat(20000)}\r\n\r\n`, 400],
    ];
    for (const [request, status] of cases) {
      assert.equal(statusOf(await send(port, request)), status, JSON.stringify(String(request).slice(0, 40)));
    }
  });

  test('forbids sniffing, referrers and framing in every answer', async () => {
    for (const target of ['/', '/%', '/missing']) {
      const answer = (await send(port, `GET ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`)).toLowerCase();
      assert.match(answer, /\r\nx-content-type-options: nosniff\r\n/, target);
      assert.match(answer, /\r\nreferrer-policy: no-referrer\r\n/, target);
      assert.match(answer, /\r\ncontent-security-policy: ([^\r]*; )?frame-ancestors 'none'\r\n/, target);
    }
  });

  test('says which methods it takes when it refuses one', async () => {
    for (const method of ['POST', 'PUT', 'DELETE', 'CONNECT']) {
      const answer = await send(port, `${method} / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
      assert.equal(statusOf(answer), 405, method);
      assert.match(answer.toLowerCase(), /\r\nallow: get, head\r\n/, method);
    }
  });

  test('lets the page run scripts of its own origin only, from its first byte', async () => {
    assert.equal(pagePolicy.split('; ').find((directive) => directive.startsWith('script-src ')),
      "script-src 'self' 'wasm-unsafe-eval'");
    for (const target of ['/', '/index.html']) {
      const answer = await send(port, `GET ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`);
      assert.ok(answer.includes(`\r\nContent-Security-Policy: ${pagePolicy}\r\n`), `${target}: ${answer}`);
    }
  });

  test('says in one line that its port is taken', async () => {
    const run = spawnSync(process.execPath, [script, tmpdir(), String(port)], { encoding: 'utf8', timeout: 10000 });
    assert.equal(run.status, 1);
    assert.equal(run.stdout, '');
    assert.equal(run.stderr, `Tessary editor: port ${port} on 127.0.0.1 is in use by another program; set PORT to another one.\n`);
  });
});

describe('the local server under a crowd of unfinished requests', () => {
  let folder;
  before(() => {
    folder = mkdtempSync(path.join(tmpdir(), 'tessary-serve-'));
    writeFileSync(path.join(folder, 'index.html'), '<!doctype html>');
  });

  // The server as scripts/web starts it, in a process of 512 descriptors, and
  // more connections than that which never finish their request.
  test('keeps answering other clients at once', { timeout: 60000 }, async () => {
    const child = spawn('bash', ['-c', 'ulimit -n 512 && exec "$0" "$@"', process.execPath, script, folder, '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
      const [line] = await once(child.stdout, 'data');
      const childPort = Number(/127\.0\.0\.1:(\d+)\//.exec(String(line))?.[1]);
      assert.ok(childPort, String(line));
      const crowd = await halfOpen(childPort, 600);
      for (let i = 0; i < 3; i++) {
        const { ms, received } = await timed(childPort);
        assert.equal(statusOf(received), 200, received);
        assert.ok(ms < 2000, `answered after ${ms} ms`);
      }
      assert.ok(crowd.filter((socket) => !socket.destroyed).length <= defaultLimits.connections);
      for (const socket of crowd) socket.destroy();
    } finally {
      child.kill();
    }
  });

  test('closes a request whose headers do not come in time, and an idle connection', { timeout: 20000 }, async () => {
    const { server } = await serve(folder, 0, { headersMs: 400, idleMs: 400 });
    try {
      const serverPort = server.address().port;
      const waited = async (socket) => {
        const start = performance.now();
        let received = '';
        socket.on('data', (chunk) => { received += chunk; });
        await once(socket, 'close');
        return { ms: performance.now() - start, received };
      };
      const [slow] = await halfOpen(serverPort, 1);
      const slowEnd = await waited(slow);
      assert.equal(statusOf(slowEnd.received), 408);
      assert.ok(slowEnd.ms < 3000, `closed after ${slowEnd.ms} ms`);

      const idle = net.connect(serverPort, '127.0.0.1', () => idle.write('GET / HTTP/1.1\r\nHost: x\r\n\r\n'));
      const idleEnd = await waited(idle);
      assert.equal(statusOf(idleEnd.received), 200);
      assert.ok(idleEnd.ms < 3000, `closed after ${idleEnd.ms} ms`);
    } finally {
      server.close();
    }
  });
});
