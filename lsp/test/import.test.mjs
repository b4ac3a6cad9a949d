// tessary-lsp's import of an open grid file, through workspace/executeCommand
// on the protocol's reference client library. TESSARY_LSP names the server
// (build/tessary-lsp by default).

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  DidOpenTextDocumentNotification,
  ExecuteCommandRequest,
  ExitNotification,
  InitializeRequest,
  InitializedNotification,
  ShutdownRequest,
  createProtocolConnection,
} from 'vscode-languageserver-protocol/node.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const server = process.env.TESSARY_LSP ?? path.join(root, 'build', 'tessary-lsp');

const running = new Set();
after(() => {
  for (const child of running) child.kill();
});

async function start() {
  const child = spawn(server, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  running.add(child);
  child.on('exit', () => running.delete(child));
  const connection = createProtocolConnection(child.stdout, child.stdin);
  connection.listen();
  const exited = once(child, 'exit');
  const initialized = await connection.sendRequest(InitializeRequest.type, {
    processId: process.pid,
    rootUri: null,
    capabilities: {},
  });
  connection.sendNotification(InitializedNotification.type, {});
  return { connection, initialized, exited };
}

// A grid file of groups given as [top, right, bottom, left], CR LF lines as
// the converter writes them.
function gridFile(groups) {
  const lines = ['[Groups]', '', `  NumberOfGroups = ${groups.length}`, ''];
  groups.forEach(([top, right, bottom, left], i) => {
    lines.push(`[${i + 1}]`);
    for (const kind of ['Trigger', 'Grid']) {
      lines.push(`  ${kind}Top = ${top}`, `  ${kind}Right = ${right}`, `  ${kind}Bottom = ${bottom}`,
        `  ${kind}Left = ${left}`);
    }
    lines.push('');
  });
  return lines.join('\r\n') + '\r\n';
}

const half = '[Monitor1Left] + [Monitor1Width] / 2';
const left = ['[Monitor1Top]', half, '[Monitor1Bottom]', '[Monitor1Left]'];
const right = ['[Monitor1Top]', '[Monitor1Right]', '[Monitor1Bottom]', half];
const whole = ['[Monitor1Top]', '[Monitor1Right]', '[Monitor1Bottom]', '[Monitor1Left]'];

test('an open grid file is imported by a command the server advertises', async () => {
  const { connection, initialized, exited } = await start();
  assert.deepEqual(initialized.capabilities.executeCommandProvider, { commands: ['tessary.importGrid'] });
  const open = (uri, text) => connection.sendNotification(DidOpenTextDocumentNotification.type, {
    textDocument: { uri, languageId: 'tessary', version: 1, text },
  });
  const run = (argument) => connection.sendRequest(ExecuteCommandRequest.type, {
    command: 'tessary.importGrid',
    arguments: [argument],
  });

  open('file:///work/halves.grid', gridFile([left, right]));
  assert.deepEqual(await run('file:///work/halves.grid'), {
    description: '# Imported from halves.grid by tessary-preview --import\nMONITOR 1 HSTACK ( WINDOW WINDOW )\n',
    renumbered: [],
  });

  // Overlapping windows: the diagnostic at the second group's section line.
  open('file:///work/overlap.grid', gridFile([left, whole]));
  assert.deepEqual(await run('file:///work/overlap.grid'), {
    diagnostics: [{
      range: { start: { line: 14, character: 0 }, end: { line: 14, character: 0 } },
      severity: 1,
      source: 'tessary',
      message: 'group 2 cannot be imported: it overlaps group 1',
    }],
  });

  // Numbers no description gives: refused, or renumbered when asked.
  open('file:///work/swapped.grid', gridFile([right, left]));
  const refused = await run('file:///work/swapped.grid');
  assert.match(refused.diagnostics[0].message, /--renumber gives the description that numbers them 2 → 1, 1 → 2/);
  assert.deepEqual(await run({ uri: 'file:///work/swapped.grid', renumber: true }), {
    description: '# Imported from swapped.grid by tessary-preview --import --renumber\n'
      + 'MONITOR 1 HSTACK ( WINDOW WINDOW )\n',
    renumbered: [{ from: 2, to: 1 }, { from: 1, to: 2 }],
  });

  await assert.rejects(run('file:///work/closed.grid'), /the document file:\/\/\/work\/closed.grid is not open/);
  await assert.rejects(connection.sendRequest(ExecuteCommandRequest.type, { command: 'tessary.other' }),
    /no command tessary.other/);

  await connection.sendRequest(ShutdownRequest.type);
  connection.sendNotification(ExitNotification.type);
  const [code] = await exited;
  connection.dispose();
  assert.equal(code, 0);
});
