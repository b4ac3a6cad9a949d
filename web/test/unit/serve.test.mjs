// The local server: what it answers to requests any page could send it, and
// how it says that its port is taken.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { serve } from '../../tools/serve.mjs';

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
      assert.match(answer, /\r\ncontent-security-policy: frame-ancestors 'none'\r\n/, target);
    }
  });

  test('says in one line that its port is taken', async () => {
    const run = spawnSync(process.execPath, [script, tmpdir(), String(port)], { encoding: 'utf8', timeout: 10000 });
    assert.equal(run.status, 1);
    assert.equal(run.stdout, '');
    assert.equal(run.stderr, `Tessary editor: port ${port} on 127.0.0.1 is in use by another program; set PORT to another one.\n`);
  });
});
