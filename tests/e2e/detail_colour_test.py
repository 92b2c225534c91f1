#!/usr/bin/env python3
"""The detail lines colour "error" only where a person looks: standard error
on a terminal (a pseudo-terminal here) without NO_COLOR. With NO_COLOR set,
or with standard error in a pipe, they are plain text, and the console on
standard output never changes.

Usage: detail_colour_test.py QLM
"""
import os
import pty
import subprocess
import sys
import tempfile

PLAIN = (b'in.qlm:1: error: unknown command "foo" (4.1.V); a line that starts with "." '
         b'is a command: check the name, or define the macro before it')
COLOURED = PLAIN.replace(b" error: ", b" \x1b[1;31merror\x1b[0m: ", 1)
CONSOLE = (b"QLM, Version 1.2\n  Output file: out.txt\n"
           b"Error   : 4.1.V. Unknown command(in.qlm: 1)\n   1 Error(s), No Warnings\n")


def run(qlm, work, no_color, terminal):
    env = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
    if no_color is not None:
        env["NO_COLOR"] = no_color
    if not terminal:
        done = subprocess.run([qlm, "-ow", "in.qlm", "out.txt"], cwd=work, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        return done.stdout, done.stderr
    master, slave = pty.openpty()
    done = subprocess.run([qlm, "-ow", "in.qlm", "out.txt"], cwd=work, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=slave,
                          timeout=30)
    os.close(slave)
    err = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal's other end is closed
            break
        if not chunk:
            break
        err += chunk
    os.close(master)
    return done.stdout, err.replace(b"\r\n", b"\n")


def main():
    qlm = os.path.realpath(sys.argv[1])
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "in.qlm"), "wb") as source:
            source.write(b".foo\n")
        for no_color, terminal, wanted in ((None, True, COLOURED), ("1", True, PLAIN),
                                           (None, False, PLAIN)):
            out, err = run(qlm, work, no_color, terminal)
            where = f"NO_COLOR={no_color!r}, terminal={terminal}"
            if out != CONSOLE:
                print(f"FAIL ({where}): console {out!r}")
                failures += 1
            line = wanted + b"\n"
            if err != line:
                print(f"FAIL ({where}): standard error {err!r}, wanted {line!r}")
                failures += 1
    if failures:
        sys.exit(1)
    print("colour on a terminal only, and never with NO_COLOR")


if __name__ == "__main__":
    main()
