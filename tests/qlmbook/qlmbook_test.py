#!/usr/bin/env python3
"""qlmbook run end to end: a book from three chapter files, its failures and
its interruptions.

    qlmbook_test.py CASE BUILD_DIR

BUILD_DIR holds qlmbook, qlm, qlmidx and qlmrender. Each case works in a
fresh temporary folder with TMPDIR pointing at an empty folder of its own, so
that a work folder left behind is seen.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

CASE = sys.argv[1]
BUILD = os.path.realpath(sys.argv[2])
QLMBOOK = os.path.join(BUILD, "qlmbook")

CHAPTERS = ["Getting started", "Writing", "Printing"]


def fail(message):
    print(f"FAIL {CASE}: {message}", file=sys.stderr)
    print(f"work directory kept: {WORK}", file=sys.stderr)
    sys.exit(1)


WORK = tempfile.mkdtemp(prefix="qlmbook-test-")
TEMP = os.path.join(WORK, "tmp")
BOOK = os.path.join(WORK, "book")
os.makedirs(TEMP)
os.makedirs(os.path.join(BOOK, "chapters"))
ENVIRONMENT = dict(os.environ, TMPDIR=TEMP)


def write(name, text):
    with open(os.path.join(BOOK, name), "w", encoding="ascii") as file:
        file.write(text)


def make_book():
    """Front contents on a roman page, three chapters in a subfolder with
    index entries and sub-entries, a header file for the index."""
    write("main.qlm", (
        ".pn l\n.fo //- # -//\n.ce\nA Small Book\n.sp 2\n.pc\n"
        ".bp 1\n.pn a\n"
        ".so chapters/one.qlm\n.so chapters/two.qlm\n.so chapters/three.qlm\n"))
    for number, (name, title) in enumerate(zip(["one", "two", "three"], CHAPTERS)):
        lines = [".bp" if number else "", f".cl 0 {title}", ".ce", title, ".sp",
                 f".idx {title.lower()}", f".idx {title.lower()}!first words"]
        # Chapters of different lengths: 40, 100 and 160 lines.
        for line in range(40 + 60 * number):
            lines.append(f"Line {line} of the chapter on {title.lower()}, words to fill it.")
            if line == 30:
                lines.append(f".idx {title.lower()}!later words")
        write(f"chapters/{name}.qlm", "\n".join(line for line in lines if line) + "\n")
    write("head.qlm", ".pn a I-#\n.fo //Index #//\n")


def tree(folder):
    """Every file below the folder with its bytes."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as file:
                files[os.path.relpath(path, folder)] = file.read()
    return files


def qlmbook(*arguments, want=0, stdin=subprocess.DEVNULL):
    run = subprocess.run([QLMBOOK, *arguments], cwd=BOOK, env=ENVIRONMENT, stdin=stdin,
                         capture_output=True, timeout=120, check=False)
    if run.returncode != want:
        fail(f"qlmbook {' '.join(arguments)}: status {run.returncode}, expected {want}\n"
             f"{run.stderr.decode(errors='replace')}")
    return run


def no_work_folder_left():
    left = os.listdir(TEMP)
    if left:
        fail(f"left in the temporary folder: {left}")


def sheets(formatted):
    parts = formatted.split(b"\f")
    return parts[:-1] if parts[-1] in (b"", b"\r\n") else parts


def run_by_hand(folder):
    """The recipe of the manual: two -fc runs in a work folder, the index
    made there and formatted after the head file."""
    os.makedirs(folder)
    programs = {name: os.path.join(BUILD, name) for name in ("qlm", "qlmidx")}
    for _ in range(2):
        subprocess.run([programs["qlm"], "-wd" + folder, "-fc", "-ow", "main.qlm",
                        os.path.join(folder, "doc.txt")], cwd=BOOK, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    subprocess.run([programs["qlmidx"], "-wd" + folder, "-m", "-c"], cwd=BOOK, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, check=True)
    subprocess.run([programs["qlm"], "-wd" + folder, "head.qlm",
                    os.path.join(folder, "qlmidx.qlm"), os.path.join(folder, "index.txt")],
                   cwd=BOOK, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
    with open(os.path.join(folder, "doc.txt"), "rb") as doc, \
            open(os.path.join(folder, "index.txt"), "rb") as index:
        return doc.read(), index.read()


def book():
    make_book()
    before = tree(BOOK)
    run = qlmbook("--index-head", "head.qlm", "-o", "book.pdf", "main.qlm")
    after = tree(BOOK)
    pdf = after.pop("book.pdf", None)
    if pdf is None:
        fail("no book.pdf")
    if after != before:
        fail(f"the folders changed: {sorted(set(after) ^ set(before))}")
    no_work_folder_left()
    for line in run.stderr.splitlines():
        if not re.match(rb"(qlm|qlmidx|qlmrender): ", line):
            fail(f"a console line without its step: {line!r}")

    # The same book as a formatted file is the document and the index made
    # by hand, one after the other.
    qlmbook("--index-head", "head.qlm", "-o", "book.txt", "main.qlm")
    with open(os.path.join(BOOK, "book.txt"), "rb") as file:
        formatted = file.read()
    os.remove(os.path.join(BOOK, "book.txt"))
    document, index = run_by_hand(os.path.join(WORK, "by-hand"))
    if formatted != document + index:
        fail("book.txt is not the document and its index formatted by hand")
    pages = int(re.search(r"Pages:\s+(\d+)",
                          subprocess.run(["pdfinfo", os.path.join(BOOK, "book.pdf")],
                                         capture_output=True, text=True,
                                         check=True).stdout).group(1))
    if pages != len(sheets(document)) + len(sheets(index)) or len(sheets(index)) == 0:
        fail(f"{pages} pages, expected {len(sheets(document))} + {len(sheets(index))}")

    # The front contents name the pages on which the chapter titles are.
    check_front_contents(document, CHAPTERS)
    # Sub-entries (main!sub) stand indented under their main entry.
    if len(re.findall(rb"  first words ", index)) != 3 or b"!" in index:
        fail("the sub-entries are not in the index")
    if b"Index I-1" not in index:
        fail("the index head file did not set the index footers")

    text = subprocess.run(["pdftotext", "-layout", os.path.join(BOOK, "book.pdf"), "-"],
                          capture_output=True, text=True, check=True).stdout
    for title in CHAPTERS:
        if title not in text:
            fail(f"{title!r} not in the PDF")
    # The outline lists the chapters, each leading to the sheet of its title.
    outline = json.loads(subprocess.run(["qpdf", "--json", "--json-key=outlines",
                                         os.path.join(BOOK, "book.pdf")],
                                        capture_output=True, text=True, check=True).stdout)
    marks = [(mark["title"], mark.get("destpageposfrom1")) for mark in outline["outlines"]]
    title_sheets = [next(number for number, sheet in enumerate(sheets(document), 1)
                         if re.search(r"^ +" + re.escape(title) + r"\r$", sheet.decode(), re.M))
                    for title in CHAPTERS]
    # Then the index, at its first sheet, the one after the document's.
    index_sheet = len(sheets(document)) + 1
    wanted = list(zip(CHAPTERS, title_sheets)) + [("Index", index_sheet)]
    if marks != wanted:
        fail(f"the outline is {marks}, expected {wanted}")


def check_front_contents(document, titles):
    """Each contents line on the first sheet names the page on whose footer
    the sheet that holds the centred title shows."""
    front = sheets(document)[0].decode()
    for title in titles:
        match = re.search(re.escape(title) + r" +\.+ (\d+)\r\n", front)
        if not match:
            fail(f"no contents line for {title!r} on the first sheet")
        where = [sheet.decode() for sheet in sheets(document)
                 if re.search(r"^ +" + re.escape(title) + r"\r$", sheet.decode(), re.M)]
        if len(where) != 1:
            fail(f"the title {title!r} is on {len(where)} sheets")
        footer = re.findall(r"- (\d+) -", where[0])
        if footer != [match.group(1)]:
            fail(f"{title!r} is listed on page {match.group(1)}, printed on page {footer}")


def settling():
    """A table at the front that pushes the text after it down: the pages
    of the first run are wrong for the second, so the contents settle only
    in the third run."""
    titles = [f"Section {number}" for number in range(1, 21)]
    lines = [".fo //- # -//", ".pc"]
    for title in titles:
        lines += [f".cl 0 {title}", ".ce", title, *[f"Text of {title}." for _ in range(9)]]
    write("front.qlm", "\n".join(lines) + "\n")
    qlmbook("-o", "front.txt", "front.qlm")
    with open(os.path.join(BOOK, "front.txt"), "rb") as file:
        document = file.read()
    check_front_contents(document, titles)
    folder = os.path.join(WORK, "two-runs")
    os.makedirs(folder)
    for _ in range(2):
        subprocess.run([os.path.join(BUILD, "qlm"), "-wd" + folder, "-fc", "-ow", "front.qlm",
                        os.path.join(folder, "two.txt")], cwd=BOOK, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(os.path.join(folder, "two.txt"), "rb") as file:
        if file.read() == document:
            fail("two runs were enough: the case shows no third run")


def failures():
    make_book()
    with open(os.path.join(BOOK, "book.pdf"), "wb") as file:
        file.write(b"old book")

    def old_book_whole():
        with open(os.path.join(BOOK, "book.pdf"), "rb") as file:
            if file.read() != b"old book":
                fail("the old book.pdf changed")
        no_work_folder_left()

    run = qlmbook("-o", "book.pdf", "main.qlm", "missing.qlm", want=1)
    if b"missing.qlm" not in run.stderr:
        fail(f"the missing source is not named: {run.stderr!r}")
    old_book_whole()
    run = qlmbook("--index-head", "nohead.qlm", "-o", "book.pdf", "main.qlm", want=1)
    if b"nohead.qlm" not in run.stderr:
        fail("the missing index head is not named")
    old_book_whole()
    for arguments in (["-x", "main.qlm"], ["-o", "book.doc", "main.qlm"], [],
                      ["-po", "main.qlm"]):
        qlmbook(*arguments, want=2)
        old_book_whole()
    # An output that would replace an input is refused, by any of its names.
    write("notes.txt", ".ce\nNotes\n")
    os.link(os.path.join(BOOK, "notes.txt"), os.path.join(BOOK, "also.txt"))
    for output in ("notes.txt", "./also.txt"):
        run = qlmbook("-o", output, "notes.txt", want=1)
        if b"is the input notes.txt" not in run.stderr:
            fail(f"the output {output} named like the input: {run.stderr!r}")
        with open(os.path.join(BOOK, "notes.txt"), encoding="ascii") as file:
            if file.read() != ".ce\nNotes\n":
                fail("the input was replaced")
    # A source whose name begins with a minus sign is still a source.
    write("-dash.qlm", "Dash\n")
    qlmbook("-o", "dash.txt", "--", "-dash.qlm")
    with open(os.path.join(BOOK, "dash.txt"), "rb") as file:
        if b"Dash" not in file.read():
            fail("the source -dash.qlm was not formatted")
    # An output that cannot be written: its folder is missing, or the file
    # grows past the size limit (the old file stays whole, nothing is left).
    run = qlmbook("-o", "nowhere/book.pdf", "main.qlm", want=1)
    if b"nowhere/book.pdf" not in run.stderr:
        fail(f"the unwritable output is not named: {run.stderr!r}")
    no_work_folder_left()
    qlmbook("-o", "sized.txt", "main.qlm")
    size = os.path.getsize(os.path.join(BOOK, "sized.txt"))
    with open(os.path.join(BOOK, "book.txt"), "wb") as file:
        file.write(b"old book")
    document_size = len(run_by_hand(os.path.join(WORK, "by-hand"))[0])
    # Blocks of 1024 bytes for the ulimit of bash.
    blocks = (document_size + 1023) // 1024
    if blocks * 1024 >= size:
        fail("the book is too small for the size-limit case")
    limited = subprocess.run(
        ["bash", "-c", f'ulimit -f {blocks}; exec "$0" -o book.txt main.qlm', QLMBOOK],
        cwd=BOOK, env=ENVIRONMENT, stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
        check=False)
    if limited.returncode != 1 or b"book.txt" not in limited.stderr:
        fail(f"size limit: status {limited.returncode}, {limited.stderr!r}")
    with open(os.path.join(BOOK, "book.txt"), "rb") as file:
        if file.read() != b"old book":
            fail("the old book.txt changed")
    if [name for name in os.listdir(BOOK) if name.startswith(".")]:
        fail("a private file is left beside the output")
    no_work_folder_left()
    # A step that reports an error but completes still gives the book.
    write("bad.qlm", ".zz\nText\n")
    run = qlmbook("-o", "bad.pdf", "bad.qlm", want=1)
    if b"qlm: Error   : 4.1.V" not in run.stderr or not os.path.exists(os.path.join(BOOK, "bad.pdf")):
        fail(f"a run with an error gave no book: {run.stderr!r}")
    no_work_folder_left()


def interrupts():
    """Each step in turn is interrupted while it runs: the book stops with
    the signal's status, the old output whole and no work folder left. The
    steps are the real programs behind wrappers that send the signal to
    qlmbook once the program has done its work."""
    make_book()
    bin_folder = os.path.join(WORK, "bin")
    os.makedirs(bin_folder)
    shutil.copy(QLMBOOK, bin_folder)
    for program in ("qlm", "qlmidx", "qlmrender"):
        wrapper = os.path.join(bin_folder, program)
        with open(wrapper, "w", encoding="ascii") as file:
            file.write(f"""#!/bin/bash
count=$(( $(cat "$COUNTS/{program}" 2>/dev/null || echo 0) + 1 ))
echo $count >"$COUNTS/{program}"
"{BUILD}/{program}" "$@"
if [ "{program}:$count" = "$INTERRUPT_AT" ]; then kill -"$SIGNAL" $PPID; exec sleep 30; fi
""")
        os.chmod(wrapper, 0o755)
    with open(os.path.join(BOOK, "book.pdf"), "wb") as file:
        file.write(b"old book")
    # The document is formatted twice (its contents settle in the second
    # run), then the index is made and formatted, then both are rendered.
    steps = ["qlm:1", "qlm:2", "qlmidx:1", "qlm:3", "qlmrender:1"]
    for step, (name, number) in zip(steps, [("INT", 130), ("TERM", 143), ("HUP", 129),
                                            ("INT", 130), ("TERM", 143)]):
        counts = tempfile.mkdtemp(dir=WORK)
        environment = dict(ENVIRONMENT, COUNTS=counts, INTERRUPT_AT=step, SIGNAL=name)
        run = subprocess.run([os.path.join(bin_folder, "qlmbook"), "--index-head", "head.qlm",
                              "-o", "book.pdf", "main.qlm"], cwd=BOOK, env=environment,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=60, check=False)
        if run.returncode != number:
            fail(f"SIG{name} at {step}: status {run.returncode}\n{run.stderr.decode()}")
        if not run.stderr.endswith(b"qlmbook: Interrupted\n"):
            fail(f"SIG{name} at {step}: {run.stderr!r}")
        with open(os.path.join(BOOK, "book.pdf"), "rb") as file:
            if file.read() != b"old book":
                fail(f"SIG{name} at {step}: the old book.pdf changed")
        no_work_folder_left()
    # A signal that reaches qlmbook alone is handed on to the running step:
    # qlm waits on a FIFO source that no one writes.
    os.mkfifo(os.path.join(BOOK, "waiting.qlm"))
    process = subprocess.Popen([QLMBOOK, "-o", "book.pdf", "waiting.qlm"], cwd=BOOK,
                               env=ENVIRONMENT, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    for _ in range(100):
        if os.listdir(TEMP):
            break
        subprocess.run(["sleep", "0.05"], check=True)
    subprocess.run(["sleep", "1"], check=True)
    process.send_signal(signal.SIGINT)
    try:
        _, errors = process.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        fail("the signal did not reach the step")
    if process.returncode != 130 or b"qlm: Interrupted" not in errors:
        fail(f"FIFO source: status {process.returncode}, {errors!r}")
    no_work_folder_left()


def usage():
    run = qlmbook("--help")
    if not run.stdout.startswith(b"Usage: qlmbook [-u8] [-da|-db|-du] [-poN] [--index-head FILE]"):
        fail(f"help: {run.stdout!r}")
    run = qlmbook("--version")
    if run.stdout != b"QLMBOOK, Version 1.2\n":
        fail(f"version: {run.stdout!r}")
    run = qlmbook("-x", "a.qlm", want=2)
    if run.stderr != b"qlmbook: unknown option '-x' (qlmbook --help shows the usage)\n":
        fail(f"usage error: {run.stderr!r}")


CASES = {"book": book, "settling": settling, "failures": failures, "interrupts": interrupts,
         "usage": usage}
if CASE not in CASES:
    fail("no such case")
CASES[CASE]()
shutil.rmtree(WORK)
print(f"PASS {CASE}")
