#!/usr/bin/env python3
"""tessary-lsp.exe as an editor runs it: its standard input a pipe from a
Linux program that stays open, each answer awaited before the next message is
sent, the input closed only after exit. Under wine that pipe is a Linux pipe,
not one Windows made.

Usage: lsp-input-open.py WINE_RUN PREFIX TESSARY_LSP_EXE
"""
import os
import select
import subprocess
import sys

WAIT = 30  # seconds for each answer


def framed(body):
    return b"Content-Length: %d\r\n\r\n%s" % (len(body), body)


class Server:
    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.held = b""

    def send(self, body):
        self.process.stdin.write(framed(body))
        self.process.stdin.flush()

    def _more(self):
        ready, _, _ = select.select([self.process.stdout], [], [], WAIT)
        chunk = os.read(self.process.stdout.fileno(), 65536) if ready else b""
        if not chunk:
            raise AssertionError("no answer within %d s while the input stays open" % WAIT if not ready
                                 else "the server ended before it answered")
        self.held += chunk

    def answer(self):
        while b"\r\n\r\n" not in self.held:
            self._more()
        header, self.held = self.held.split(b"\r\n\r\n", 1)
        length = int(header.split(b"Content-Length:")[1].split(b"\r\n")[0])
        while len(self.held) < length:
            self._more()
        body, self.held = self.held[:length], self.held[length:]
        return body


def main():
    wine_run, prefix, server_exe = sys.argv[1:4]
    server = Server([wine_run, prefix, server_exe])
    try:
        server.send(b'{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}')
        answer = server.answer()
        assert b'"capabilities"' in answer, answer
        server.send(b'{"jsonrpc":"2.0","id":2,"method":"shutdown"}')
        answer = server.answer()
        assert answer == b'{"id":2,"jsonrpc":"2.0","result":null}', answer
        server.send(b'{"jsonrpc":"2.0","method":"exit"}')
        status = server.process.wait(WAIT)
        assert status == 0, "exit after shutdown gave status %d" % status
    except (AssertionError, subprocess.TimeoutExpired) as failure:
        server.process.kill()
        print("tessary-lsp.exe: %s" % failure, file=sys.stderr)
        return 1
    finally:
        server.process.stdin.close()
        server.process.wait()
    print("tessary-lsp.exe answered initialize and shutdown while its input stayed open")
    return 0


if __name__ == "__main__":
    sys.exit(main())
