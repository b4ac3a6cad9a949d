// tessary-lsp driven by the protocol's reference client library: encodings,
// incremental changes and diagnostics, the outline, folding, completion,
// formatting, settings, several documents, cancellation, malformed messages,
// and shutdown and exit. TESSARY_LSP names the server (build/tessary-lsp by default).

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  CancellationTokenSource,
  DidChangeConfigurationNotification,
  DidChangeTextDocumentNotification,
  DidOpenTextDocumentNotification,
  DocumentRangeFormattingRequest,
  DocumentSymbolRequest,
  ExitNotification,
  FoldingRangeRequest,
  CompletionRequest,
  HoverRequest,
  InitializeRequest,
  InitializedNotification,
  PublishDiagnosticsNotification,
  ShowMessageNotification,
  SemanticTokensRangeRequest,
  SemanticTokensRequest,
  ShutdownRequest,
  createProtocolConnection,
} from 'vscode-languageserver-protocol/node.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const server = process.env.TESSARY_LSP ?? path.join(root, 'build', 'tessary-lsp');

// Servers a failed test left running are ended, so that the run ends too.
const running = new Set();
after(() => {
  for (const child of running) child.kill();
});

// A server and a client connection to it, with every notification kept.
async function start({ capabilities = {}, initializationOptions } = {}) {
  const child = spawn(server, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  running.add(child);
  child.on('exit', () => running.delete(child));
  const connection = createProtocolConnection(child.stdout, child.stdin);
  const diagnostics = [];
  const messages = [];
  const waiting = [];
  connection.onNotification(PublishDiagnosticsNotification.type, (params) => {
    diagnostics.push(params);
    for (const w of waiting.splice(0)) w();
  });
  connection.onNotification(ShowMessageNotification.type, (params) => messages.push(params));
  connection.listen();
  const exited = once(child, 'exit');
  const initialized = await connection.sendRequest(InitializeRequest.type, {
    processId: process.pid,
    rootUri: null,
    capabilities,
    initializationOptions,
  });
  connection.sendNotification(InitializedNotification.type, {});
  // The next diagnostics published for uri that satisfy accept.
  async function diagnosticsFor(uri, accept = () => true) {
    for (;;) {
      const found = diagnostics.find((d) => d.uri === uri && accept(d));
      if (found) {
        diagnostics.splice(diagnostics.indexOf(found), 1);
        return found;
      }
      await new Promise((resolve) => waiting.push(resolve));
    }
  }
  function open(uri, text, version = 1) {
    connection.sendNotification(DidOpenTextDocumentNotification.type, {
      textDocument: { uri, languageId: 'tessary', version, text },
    });
  }
  async function stop() {
    await connection.sendRequest(ShutdownRequest.type);
    connection.sendNotification(ExitNotification.type);
    const [code] = await exited;
    connection.dispose();
    return code;
  }
  return { child, connection, initialized, diagnosticsFor, open, stop, exited, messages };
}

const range = (l1, c1, l2, c2) => ({ start: { line: l1, character: c1 }, end: { line: l2, character: c2 } });

test('utf-8 positions where the client offers them, utf-16 otherwise', async () => {
  const text = 'MONITOR 1 HSTACK ( WINDOW ) \u00e9\u00e9 WINDOW\n';
  for (const [capabilities, encoding, column] of [
    [{ general: { positionEncodings: ['utf-16', 'utf-8'] } }, 'utf-8', 28],
    [{}, 'utf-16', 28],
  ]) {
    const s = await start({ capabilities });
    assert.equal(s.initialized.capabilities.positionEncoding, encoding);
    assert.equal(s.initialized.capabilities.textDocumentSync.change, 2);
    s.open('file:///enc.stack', text);
    const published = await s.diagnosticsFor('file:///enc.stack');
    assert.equal(published.diagnostics.length, 1);
    assert.deepEqual(published.diagnostics[0].range.start, { line: 0, character: column });
    // The word after the two accented letters starts after 4 bytes or 2 UTF-16 units.
    s.connection.sendNotification(DidChangeTextDocumentNotification.type, {
      textDocument: { uri: 'file:///enc.stack', version: 2 },
      contentChanges: [{ range: range(0, 28, 0, encoding === 'utf-8' ? 33 : 31), text: '' }],
    });
    const changed = await s.diagnosticsFor('file:///enc.stack', (d) => d.version === 2);
    assert.match(changed.diagnostics[0].message, /^syntax error at 'WINDOW'/);
    assert.deepEqual(changed.diagnostics[0].range, range(0, 28, 0, 34));
    assert.equal(await s.stop(), 0);
  }
});

test('diagnostics follow incremental changes, with the check\'s words and notes', async () => {
  const s = await start();
  s.open('file:///d.stack', 'MONITOR 1 HSTACK (\n  WINDOW\n  VSTACK ( WINDOW\n');
  const open = await s.diagnosticsFor('file:///d.stack');
  assert.equal(open.version, 1);
  assert.equal(open.diagnostics[0].message, 'syntax error at end of input: 2 stacks are still open');
  assert.equal(open.diagnostics[0].severity, 1);
  assert.equal(open.diagnostics[0].source, 'tessary');
  assert.deepEqual(open.diagnostics[0].relatedInformation[0].location.range.start, { line: 2, character: 9 });
  s.connection.sendNotification(DidChangeTextDocumentNotification.type, {
    textDocument: { uri: 'file:///d.stack', version: 2 },
    contentChanges: [
      { range: range(2, 17, 2, 17), text: ' ) WINDOW 0' },
      { range: range(3, 0, 3, 0), text: ')\n' },
    ],
  });
  const changed = await s.diagnosticsFor('file:///d.stack', (d) => d.version === 2);
  assert.equal(changed.diagnostics.length, 1);
  assert.equal(changed.diagnostics[0].severity, 2);
  assert.match(changed.diagnostics[0].message, /^window 3 has no width on monitor 1 \(1920x1080\)/);
  assert.deepEqual(changed.diagnostics[0].range, range(2, 20, 2, 26));
  assert.equal(await s.stop(), 0);
});

test('outline, folding and completion of a description', async () => {
  const s = await start();
  const text = 'MONITOR 1 HSTACK (\n  WINDOW 300!\n  VSTACK (\n    WINDOW\n    WINDOW 2\n  )\n)\nMONITOR 2 VSTACK ( WINDOW )\n';
  s.open('file:///o.stack', text);
  await s.diagnosticsFor('file:///o.stack');
  const symbols = await s.connection.sendRequest(DocumentSymbolRequest.type, { textDocument: { uri: 'file:///o.stack' } });
  const names = (list) => list.map((x) => [x.name, x.detail, names(x.children ?? [])]);
  assert.deepEqual(names(symbols), [
    ['MONITOR 1', '3 windows', [['HSTACK', '2 elements', [
      ['WINDOW 300!', 'group 1: 300x1080 at (0, 0)', []],
      ['VSTACK', '2 elements', [
        ['WINDOW', 'group 2: 1620x360 at (300, 0)', []],
        ['WINDOW 2', 'group 3: 1620x720 at (300, 360)', []],
      ]],
    ]]]],
    ['MONITOR 2', '1 window', [['VSTACK', '1 element', [['WINDOW', 'group 4: 1920x1080 at (1920, 0)', []]]]]],
  ]);
  assert.deepEqual(symbols[0].range, range(0, 0, 6, 1));
  const folds = await s.connection.sendRequest(FoldingRangeRequest.type, { textDocument: { uri: 'file:///o.stack' } });
  assert.deepEqual(folds.map((f) => [f.startLine, f.endLine]), [[0, 5], [2, 4]]);
  const completion = await s.connection.sendRequest(CompletionRequest.type, {
    textDocument: { uri: 'file:///o.stack' },
    position: { line: 3, character: 4 },
  });
  assert.deepEqual(completion.items.map((i) => i.label), ['WINDOW', 'HSTACK', 'VSTACK']);
  assert.equal(await s.stop(), 0);
});

// The client decodes the tokens by the legend the server gave, as an editor colours them.
test('semantic tokens colour a description by the advertised legend', async () => {
  const s = await start();
  const { legend } = s.initialized.capabilities.semanticTokensProvider;
  const text = 'MONITOR 1 VSTACK 50! ( # é\r\n  WINDOW @ )\r\n';
  s.open('file:///t.stack', text);
  await s.diagnosticsFor('file:///t.stack');
  const lines = text.split('\r\n');
  const decode = ({ data }) => {
    const tokens = [];
    let line = 0;
    let character = 0;
    for (let i = 0; i < data.length; i += 5) {
      line += data[i];
      character = data[i] === 0 ? character + data[i + 1] : data[i + 1];
      tokens.push([legend.tokenTypes[data[i + 3]], lines[line].slice(character, character + data[i + 2])]);
    }
    return tokens;
  };
  const full = await s.connection.sendRequest(SemanticTokensRequest.type, { textDocument: { uri: 'file:///t.stack' } });
  assert.deepEqual(decode(full), [
    ['keyword', 'MONITOR'], ['number', '1'], ['keyword', 'VSTACK'], ['number', '50!'], ['operator', '('],
    ['comment', '# é'], ['keyword', 'WINDOW'], ['invalid', '@'], ['operator', ')'],
  ]);
  const second = await s.connection.sendRequest(SemanticTokensRangeRequest.type, {
    textDocument: { uri: 'file:///t.stack' },
    range: range(1, 0, 1, 4),
  });
  assert.deepEqual(decode(second), [['keyword', 'WINDOW'], ['invalid', '@'], ['operator', ')']]);
  assert.equal(await s.stop(), 0);
});

test('monitor settings from the initialization and from a change of configuration', async () => {
  const s = await start({ initializationOptions: { tessary: { monitors: ['1=1000x500'] } } });
  s.open('file:///m.stack', 'MONITOR 1 HSTACK ( WINDOW WINDOW )\n');
  await s.diagnosticsFor('file:///m.stack');
  const hover = async () =>
    (await s.connection.sendRequest(HoverRequest.type, {
      textDocument: { uri: 'file:///m.stack' },
      position: { line: 0, character: 28 },
    })).contents.value;
  assert.match(await hover(), /500x500 at \(500, 0\) on monitor 1 \(1000x500\)/);
  s.connection.sendNotification(DidChangeConfigurationNotification.type, {
    settings: { tessary: { monitors: '1=3000x1000 2=bad' } },
  });
  assert.match(await hover(), /1500x1000 at \(1500, 0\) on monitor 1 \(3000x1000\)/);
  assert.equal(s.messages.length, 1);
  assert.equal(s.messages[0].type, 2);
  assert.match(s.messages[0].message, /^Tessary: tessary\.monitors: /);
  assert.equal(await s.stop(), 0);
});

test('range formatting, keyword case from the settings, and several documents', async () => {
  const s = await start({ initializationOptions: { tessary: { keywordCase: 'lower' } } });
  s.open('file:///a.stack', 'MONITOR 1 HSTACK (\n WINDOW   2\n      VSTACK ( WINDOW )\n)\n');
  s.open('file:///b.stack', 'MONITOR 1 HSTACK ( WINDOW 300 ! )\n');
  const b = await s.diagnosticsFor('file:///b.stack');
  assert.match(b.diagnostics[0].message, /^syntax error at '300 !'/);
  const a = await s.diagnosticsFor('file:///a.stack');
  assert.deepEqual(a.diagnostics, []);
  const edits = await s.connection.sendRequest(DocumentRangeFormattingRequest.type, {
    textDocument: { uri: 'file:///a.stack' },
    range: range(2, 0, 2, 3),
    options: { tabSize: 2, insertSpaces: true },
  });
  assert.deepEqual(edits, [{ range: range(2, 2, 2, 21), newText: 'vstack ( window' }]);
  await assert.rejects(
    s.connection.sendRequest(DocumentRangeFormattingRequest.type, {
      textDocument: { uri: 'file:///b.stack' },
      range: range(0, 0, 0, 3),
      options: { tabSize: 2, insertSpaces: true },
    }),
    (e) => e.code === -32803,
  );
  assert.equal(await s.stop(), 0);
});

test('a request cancelled while the server is busy is answered as cancelled', async () => {
  const s = await start();
  const windows = Array.from({ length: 100000 }, (_, i) => `WINDOW ${(i % 7) + 1}`).join('\n');
  s.open('file:///big.stack', `MONITOR 1 HSTACK (\n${windows}\n)\n`);
  const busy = s.connection.sendRequest(FoldingRangeRequest.type, { textDocument: { uri: 'file:///big.stack' } });
  const source = new CancellationTokenSource();
  const cancelled = s.connection.sendRequest(
    HoverRequest.type,
    { textDocument: { uri: 'file:///big.stack' }, position: { line: 1, character: 1 } },
    source.token,
  );
  source.cancel();
  await assert.rejects(cancelled, (e) => e.code === -32800);
  assert.ok(Array.isArray(await busy));
  assert.equal(await s.stop(), 0);
});

// Raw bytes: what no client library would send.
async function raw(bytes) {
  const child = spawn(server, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const chunks = [];
  child.stdout.on('data', (c) => chunks.push(c));
  child.stdin.end(bytes);
  const [code] = await once(child, 'exit');
  let out = Buffer.concat(chunks).toString('utf8');
  const messages = [];
  while (out.length > 0) {
    const m = /^Content-Length: (\d+)\r\n\r\n/.exec(out);
    assert.ok(m, out);
    const start = m[0].length;
    const body = Buffer.from(out.slice(start)).subarray(0, Number(m[1])).toString('utf8');
    messages.push(JSON.parse(body));
    out = out.slice(start + body.length);
  }
  return { code, messages };
}

const frame = (body) => `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;

test('malformed messages get JSON-RPC errors and the server goes on', async () => {
  const { code, messages } = await raw(
    frame('{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}') +
      frame('{not json') +
      'Content-Length: many\r\n\r\n' +
      frame('"a string"') +
      frame('{"jsonrpc":"2.0","id":2,"method":"textDocument/unknown"}') +
      frame('{"jsonrpc":"2.0","id":3,"method":"shutdown"}') +
      frame('{"jsonrpc":"2.0","method":"exit"}'),
  );
  assert.equal(code, 0);
  const codes = messages.map((m) => [m.id, m.error?.code ?? 'result']);
  assert.deepEqual(codes.filter(([id]) => id !== null), [[1, 'result'], [2, -32601], [3, 'result']]);
  assert.deepEqual(codes.filter(([id]) => id === null).map(([, c]) => c).sort(), [-32600, -32700, -32700]);
});

test('exit without shutdown, and the end of input, end with status 1', async () => {
  assert.equal((await raw(frame('{"jsonrpc":"2.0","method":"exit"}'))).code, 1);
  assert.equal((await raw(frame('{"jsonrpc":"2.0","id":1,"method":"shutdown"}'))).code, 1);
  const before = await raw(frame('{"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{}}'));
  assert.equal(before.messages[0].error.code, -32002);
});
