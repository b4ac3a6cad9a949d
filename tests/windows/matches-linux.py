#!/usr/bin/env python3
"""Runs the Linux and the Windows converter on the same descriptions and
compares what each does: the grid file byte for byte (or that neither wrote
one), the exit status, and standard output and error with the Windows line
ends read as LF. The descriptions: every end-to-end fixture, every example,
and randomly mutated copies of them.

matches-linux.py LINUX_TESSARY WINDOWS_TESSARY WINE_RUN WINE_PREFIX FIXTURES EXAMPLES
Exits 77 (skipped) when there is no Linux converter to compare with."""

import concurrent.futures
import os
import pathlib
import random
import subprocess
import sys
import tempfile

MUTATIONS = int(os.environ.get("MUTATIONS", "120"))
SEED = int(os.environ.get("SEED", random.randrange(1 << 30)))

# Pieces a mutation inserts: the language's words and the bytes that matter
# to reading it (line ends, Ctrl-Z, NUL, a comment without its newline).
PIECES = [b"MONITOR ", b"HSTACK ", b"VSTACK ", b"WINDOW ", b"window", b"(", b")", b"( ", b" )", b"2 ", b"0 ",
          b"40! ", b"2147483648 ", b"4294967297", b"-", b"#c\n", b"#", b"\r\n", b"\r", b"\n", b"\x1a", b"\x00",
          b"\xef\xbb\xbf", b"\t", b"\x0b"]


def mutate(text: bytes, rng: random.Random) -> bytes:
    data = bytearray(text)
    for _ in range(rng.randint(1, 4)):
        at = rng.randint(0, len(data))
        kind = rng.randrange(4)
        if kind == 0 and data:
            del data[at:at + rng.randint(1, 8)]
        elif kind == 1:
            data[at:at] = rng.choice(PIECES)
        elif kind == 2 and data:
            start = rng.randrange(len(data))
            data[at:at] = data[start:start + rng.randint(1, 40)]
        else:
            data[at:at] = bytes([rng.randrange(256)])
    return bytes(data)


def run(command, folder):
    done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    grid = pathlib.Path(folder, "out.grid")
    return (grid.read_bytes() if grid.exists() else None, done.returncode, done.stdout.replace(b"\r\n", b"\n"),
            done.stderr.replace(b"\r\n", b"\n"))


def compare(name, description, linux, windows, wine_run, prefix):
    results = []
    for command in ([linux, "in.stack", "out.grid"], [wine_run, prefix, windows, "in.stack", "out.grid"]):
        with tempfile.TemporaryDirectory(prefix="tessary-compare-") as folder:
            pathlib.Path(folder, "in.stack").write_bytes(description)
            results.append(run(command, folder))
    (linux_grid, linux_status, linux_out, linux_err), (win_grid, win_status, win_out, win_err) = results
    differences = []
    if linux_grid != win_grid:
        differences.append("grid file")
    if linux_status != win_status:
        differences.append(f"status {linux_status} on Linux, {win_status} on Windows")
    if linux_out != win_out:
        differences.append(f"standard output {linux_out!r} on Linux, {win_out!r} on Windows")
    if linux_err != win_err:
        differences.append(f"standard error {linux_err!r} on Linux, {win_err!r} on Windows")
    return name, description, differences


def main():
    linux, windows, wine_run, prefix, fixtures, examples = sys.argv[1:7]
    if not os.access(linux, os.X_OK):
        print(f"skipped: no Linux converter at {linux} to compare with (build it first: bash scripts/test)")
        return 77
    sources = sorted(pathlib.Path(fixtures).glob("*.stack")) + sorted(pathlib.Path(examples).glob("*.stack"))
    cases = [(str(path), path.read_bytes()) for path in sources]
    rng = random.Random(SEED)
    for i in range(MUTATIONS):
        origin = rng.choice(sources)
        cases.append((f"mutation {i} of {origin.name} (SEED={SEED})", mutate(origin.read_bytes(), rng)))
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        jobs = [pool.submit(compare, name, text, linux, windows, wine_run, prefix) for name, text in cases]
        for job in jobs:
            name, description, differences = job.result()
            if differences:
                failed += 1
                print(f"FAIL {name}: {'; '.join(differences)}\n  description: {description!r}")
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
