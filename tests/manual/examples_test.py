#!/usr/bin/env python3
"""Formats every "source / result" example pair of the user manual and
compares the result with what the manual prints beside it.

A pair is marked in the manual source: an example block (.ex ... |ee)
whose first line is "|# pair: source" (or "|# pair: source, -u8", formatted
with that option), followed (not necessarily at once) by an output block
(.out ... |ee) whose first line is "|# pair: result".
The example lines are written for the manual's own formatting: an
underscore escapes the next character there, so each line is read back as
the manual shows it before it is formatted.  The source is formatted
alone, in a folder of its own, with the settings at the start of a run,
and compared, trailing
blanks and trailing empty lines aside, overstrikes resolved to the first
character written in a column, with what the result mark names:
  "|# pair: result"                  the body of the first page (lines 7
                                     to 60);
  "|# pair: result, page 1 ..."      the whole first page, where a line
                                     "..." stands for the lines left out;
  "|# pair: result, non-blank lines" the lines of every page that are not
                                     empty;
  "|# pair: result, as printed"      the body of the first page as a
                                     printer shows it, the bytes read as
                                     UTF-8 (see printed()).

Usage: examples_test.py QLM DOCS_DIR
"""
import os
import subprocess
import sys
import tempfile

SOURCE_MARK = "|# pair: source"
SOURCE_OPTIONS = {SOURCE_MARK: [], SOURCE_MARK + ", -u8": ["-u8"]}
RESULT_MARK = "|# pair: result"
MODES = {"": "body", ", page 1": "page", ", non-blank lines": "non-blank",
         ", as printed": "printed"}


def shown(line, where):
    """The line as the manual shows it: "_x" gives x."""
    out = []
    i = 0
    while i < len(line):
        c = line[i]
        if c == "_":
            if i + 1 < len(line):
                out.append(line[i + 1])
            i += 2
            continue
        if c == "@":
            sys.exit(f"FAIL: {where}: a pair uses a variable reference: {line!r}")
        out.append(c)
        i += 1
    return "".join(out)


def blocks(path):
    """Yields (kind, first line number, lines) for each marked block."""
    with open(path, encoding="latin-1", newline="") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        mark = lines[i].rstrip("\r")
        mode = None
        if mark.startswith(RESULT_MARK):
            rest = mark[len(RESULT_MARK):]
            mode = next((m for key, m in MODES.items() if key and rest.startswith(key)), None)
            if rest == "":
                mode = "body"
            if mode is None:
                sys.exit(f"FAIL: {path}:{i + 1}: unknown result mark {mark!r}")
        if mark in SOURCE_OPTIONS or mode:
            start = i + 1
            body = []
            i += 1
            while i < len(lines) and lines[i].rstrip("\r") != "|ee":
                body.append(lines[i].rstrip("\r"))
                i += 1
            if i == len(lines):
                sys.exit(f"FAIL: {path}:{start}: block without |ee")
            where = f"{os.path.basename(path)}:{start}"
            kind = SOURCE_OPTIONS[mark] if mark in SOURCE_OPTIONS else mode
            yield kind, where, [shown(l, where) for l in body]
        i += 1


def overstruck(text, strike):
    """Walks a line as a printer does: every character takes the next
    column, a backspace goes back one; strike(under, c) is what a column
    shows when c is printed onto under (None for an empty column)."""
    cells = []
    pos = 0
    for c in text:
        if c == "\b":
            pos = max(pos - 1, 0)
            continue
        if pos == len(cells):
            cells.append(strike(None, c))
        else:
            cells[pos] = strike(cells[pos], c)
        pos += 1
    return "".join(cells).rstrip(" ")


def plain(line):
    """The first character written in each column."""
    return overstruck(line, lambda under, c: c if under is None else under)


def printer_strike(under, c):
    """A character struck over another keeps the same character or the one
    under an underscore, a blank changes nothing, and any other character
    replaces the one there."""
    if under is None or under == " " or (under == "_" and c != " "):
        return c
    return under if c in (" ", "_") else c


def printed(line):
    """The line as a printer shows it, read as UTF-8 (Latin-1 when it is not
    valid UTF-8)."""
    raw = line.encode("latin-1")
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        text = raw.decode("latin-1")
    return overstruck(text, printer_strike).encode("utf-8").decode("latin-1")


def trimmed(lines):
    lines = [l.rstrip(" ") for l in lines]
    while lines and lines[-1] == "":
        lines.pop()
    return lines


def main():
    qlm = os.path.realpath(sys.argv[1])
    docs = os.path.realpath(sys.argv[2])
    files = [os.path.join(docs, "manual.qlm")]
    chapters = os.path.join(docs, "chapters")
    files += sorted(os.path.join(chapters, n) for n in os.listdir(chapters) if n.endswith(".qlm"))

    pairs = []
    for path in files:
        pending = None
        for kind, where, lines in blocks(path):
            if isinstance(kind, list):
                if pending:
                    sys.exit(f"FAIL: {pending[0]}: source without a result")
                pending = (where, lines, kind)
            else:
                if not pending:
                    sys.exit(f"FAIL: {where}: result without a source")
                pairs.append((pending[0], pending[1], pending[2], kind, lines))
                pending = None
        if pending:
            sys.exit(f"FAIL: {pending[0]}: source without a result")
    if not pairs:
        sys.exit("FAIL: no example pairs found in the manual")

    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for number, (where, source, options, mode, result) in enumerate(pairs):
            folder = os.path.join(work, str(number))
            os.mkdir(folder)
            doc = os.path.join(folder, "example.qlm")
            out = os.path.join(folder, "example.txt")
            with open(doc, "w", encoding="latin-1", newline="") as f:
                f.write("\n".join(source) + "\n")
            subprocess.run([qlm] + options + ["example.qlm", "example.txt"], cwd=folder,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
            with open(out, encoding="latin-1", newline="") as f:
                pages = f.read().replace("\r", "").split("\f")
            resolve = printed if mode == "printed" else plain
            lines = [[resolve(l) for l in p.split("\n")] for p in pages]
            expected = trimmed(result)
            if mode in ("body", "printed"):
                body = trimmed(lines[0][6:60])
            elif mode == "page":
                page = trimmed(lines[0])
                cut = [l.strip() for l in expected].index("...") if any(
                    l.strip() == "..." for l in expected) else len(expected)
                head, tail = expected[:cut], expected[cut + 1:]
                if cut < len(expected) and len(head) + len(tail) <= len(page):
                    body = page[:len(head)] + [expected[cut]] + (page[len(page) - len(tail):] if tail else [])
                else:
                    body = page
            else:
                body = [l for p in lines for l in p if l != ""]
            if body != expected:
                failures += 1
                print(f"FAIL: the example at {where} formats to", file=sys.stderr)
                for l in body:
                    print(f"  |{l}", file=sys.stderr)
                print("but the manual shows", file=sys.stderr)
                for l in expected:
                    print(f"  |{l}", file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"manual examples: {len(pairs)} source / result pairs format as shown")


if __name__ == "__main__":
    main()
