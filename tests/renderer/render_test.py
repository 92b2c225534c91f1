#!/usr/bin/env python3
"""Runs of qlmrender checked from outside: the PDF with the poppler tools,
the HTML with a strict parser and a headless browser, the text form against
the formatter's own output with bold and underline disabled, and bad inputs.
Every run works in a temporary directory.

Usage: render_test.py CHECK ARGS...
  manual QLM QLMIDX QLMRENDER DOCS   the manual and its index in every form
  pixels QLMRENDER                   ink of bold and underline in a PDF page
  browser QLM QLMRENDER DOCS         the manual's HTML in headless Chromium
  utf8 QLMRENDER                     UTF-8 text through the embedded font
  documents QLMRENDER                a table of documents as PDF, checked with poppler and qpdf
  reproducible QLMRENDER             identical PDFs from identical runs
  glyph_pixels QLMRENDER             marks, wide characters, fallback bold, boxes in pixels
  narrow QLM QLMRENDER DOCS          the manual's HTML in a 400-pixel window
  signals QLMRENDER                  interrupted runs, closed standard descriptors
  bad_inputs QLMRENDER               empty, huge, missing and unwritable files
  usage QLMRENDER                    options, forms, exit statuses
  cases QLM QLMRENDER CASES          the text form of every end-to-end case
  map QLM QLMIDX QLMRENDER DOCS      page maps: HTML outline and links, stale and
                                     corrupt maps, several inputs in one output
"""
import html
import json
import os
import pty
import re
import resource
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unicodedata
import zlib


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def run(args, cwd=None, stdin=None, timeout=120, preexec=None, check=True):
    result = subprocess.run(args, cwd=cwd, input=stdin, capture_output=True, timeout=timeout,
                            preexec_fn=preexec)
    if check and result.returncode != 0:
        fail("%s exited with %d: %s" % (" ".join(args), result.returncode,
                                         result.stderr.decode(errors="replace")))
    return result


def text_form(data):
    """What the text form must give for a formatter output made with -da."""
    return data.replace(b"\r\n", b"\n")


def pdf_pages(path):
    info = run(["pdfinfo", path]).stdout.decode()
    match = re.search(r"^Pages:\s+(\d+)", info, re.M)
    if not match:
        fail("pdfinfo shows no page count for " + path)
    return int(match.group(1))


def pdf_text(path):
    """The text of all pages of a PDF, as pdftotext gives it."""
    return subprocess.run(["pdftotext", path, "-"], capture_output=True, check=True).stdout


def pdf_fonts(path):
    lines = run(["pdffonts", path]).stdout.decode().splitlines()[2:]
    return sorted(line.split()[0] for line in lines if line.strip())


def column_width(path):
    """The width of one column, from the longest word on the first page."""
    boxes = run(["pdftotext", "-bbox", "-f", "1", "-l", "1", path, "-"]).stdout.decode()
    best = None
    for match in re.finditer(r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" '
                             r'yMax="[\d.]+">([^<]*)</word>', boxes):
        word = match.group(3)
        if best is None or display_width(word) > display_width(best[2]):
            best = (float(match.group(1)), float(match.group(2)), word)
    if best is None:
        fail("no word on the first page of " + path)
    return (best[1] - best[0]) / display_width(html.unescape(best[2]))


def display_width(text):
    """Columns of a text as the formatter counts them: a combining mark none,
    an East Asian wide character two."""
    return sum(0 if unicodedata.combining(c) else
               2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def page_lines(pdf, number, width):
    """The lines of a page as its words lie on it: each word that pdftotext
    finds is put at the column of its left edge (WIDTH points a column), so
    that every blank of the page counts, however many there are in a row."""
    boxes = run(["pdftotext", "-bbox", "-f", str(number), "-l", str(number), pdf, "-"])
    if boxes.stderr:
        fail("pdftotext warns on %s: %s" % (pdf, boxes.stderr.decode(errors="replace")[:500]))
    words = [(float(x), float(y), html.unescape(w)) for x, y, w in re.findall(
        r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>',
        boxes.stdout.decode())]
    if not words:
        return []
    left = min(x for x, _, _ in words)
    rows = {}
    for x, y, word in words:
        rows.setdefault(round(y * 2), []).append((round((x - left) / width), word))
    lines = []
    for key in sorted(rows):
        line = ""
        for column, word in sorted(rows[key]):
            shown = display_width(line)
            if column < shown:
                fail("page %d: the word %r overlaps the one before it (%r)" % (number, word, line))
            line += " " * (column - shown) + word
        lines.append(line)
    return lines


def normalized(text):
    """A page's lines without trailing blanks or the indentation that all
    lines share. Empty lines are left out: pdftotext counts the space between
    two lines of text in its own units, not in lines of the page."""
    # pdftotext gives a no-break space as a blank.
    lines = [line.replace("\xa0", " ").expandtabs(8).rstrip() for line in text.split("\n")]
    lines = [line for line in lines if line]
    indents = [len(line) - len(line.lstrip(" ")) for line in lines if line]
    cut = min(indents) if indents else 0
    return [line[cut:] for line in lines]


def check_pdf_text(pdf, text, encoding):
    """pdftotext of each page equals the text form of that page."""
    pages = text.split(b"\f")
    if pages and pages[-1] == b"":
        pages.pop()
    count = pdf_pages(pdf)
    if count != len(pages):
        fail("%s has %d pages, the document %d" % (pdf, count, len(pages)))
    width = column_width(pdf)
    for number, page in enumerate(pages, 1):
        expected = normalized(page.decode(encoding))
        got = normalized("\n".join(page_lines(pdf, number, width)))
        if got != expected:
            for i, (a, b) in enumerate(zip(expected, got)):
                if a != b:
                    fail("page %d line %d: pdftotext gives %r, the text form %r" %
                         (number, i + 1, b, a))
            fail("page %d: pdftotext gives %d lines, the text form %d" %
                 (number, len(got), len(expected)))


def font_families(path):
    """The fonts of a PDF without their subset tags."""
    return {re.sub(r"^[A-Z]{6}\+", "", font) for font in pdf_fonts(path)}


def check_pdf_clean(pdf):
    """qpdf finds no error or warning, pdftotext none on any page, and every
    font is embedded and subset."""
    result = run(["qpdf", "--check", pdf], check=False)
    if result.returncode != 0 or b"WARNING" in result.stdout + result.stderr:
        fail("qpdf --check %s: %s" % (pdf, (result.stdout + result.stderr).decode(errors="replace")))
    result = run(["pdftotext", "-enc", "UTF-8", pdf, "-"])
    if result.stderr:
        fail("pdftotext warns on %s: %s" % (pdf, result.stderr.decode(errors="replace")[:500]))
    for line in run(["pdffonts", pdf]).stdout.decode().splitlines()[2:]:
        fields = line.split()
        if fields and (fields[-5] != "yes" or fields[-4] != "yes"):
            fail("a font of %s is not embedded as a subset: %s" % (pdf, line))


def check_html(path, pages):
    """Well-formed for a strict HTML parser, one page block per page."""
    result = run(["xmllint", "--html", "--noout", path], check=False)
    if result.returncode != 0 or result.stderr:
        fail("xmllint --html: " + result.stderr.decode(errors="replace"))
    data = open(path, "rb").read().decode("utf-8")
    if "<script" in data or "src=" in data or "href=" in data:
        fail(path + " refers to something outside itself")
    blocks = data.count('<pre class="page"')
    if blocks != pages:
        fail("%s has %d page blocks, the document %d pages" % (path, blocks, pages))


def format_manual(qlm, qlmidx, docs, work, *options):
    for name in ["manual.qlm", "idxhead.qlm"]:
        shutil.copy(os.path.join(docs, name), work)
    shutil.copytree(os.path.join(docs, "chapters"), os.path.join(work, "chapters"),
                    dirs_exist_ok=True)
    run([qlm, *options, "manual.qlm", "manual.txt"], cwd=work, stdin=b"")
    run([qlmidx], cwd=work, stdin=b"")
    run([qlm, *options, "idxhead.qlm", "qlmidx.qlm", "index.txt"], cwd=work, stdin=b"")


def check_manual(qlm, qlmidx, render, docs):
    with tempfile.TemporaryDirectory() as plain_dir, tempfile.TemporaryDirectory() as work:
        format_manual(qlm, qlmidx, docs, work)
        format_manual(qlm, qlmidx, docs, plain_dir, "-da")
        for name in ["manual.txt", "index.txt"]:
            source = os.path.join(work, name)
            text = run([render, "-T", "text", source]).stdout
            expected = text_form(open(os.path.join(plain_dir, name), "rb").read())
            if text != expected:
                fail("text form of %s differs from qlm -da" % name)
            pages = text.count(b"\f")
            pdf = os.path.join(work, name + ".pdf")
            run([render, "-o", pdf, source])
            # The manual holds UTF-8 examples (written byte for byte), wide
            # characters among them: drawn in DejaVu Sans Mono and a fallback
            # font, every one of them.
            try:
                text.decode("utf-8")
                encoding = "utf-8"
            except UnicodeDecodeError:
                encoding = "latin-1"
            check_pdf_text(pdf, text, encoding)
            check_pdf_clean(pdf)
            fonts = font_families(pdf)
            wanted = {"DejaVuSansMono", "DejaVuSansMono-Bold"} if name == "manual.txt" \
                else {"DejaVuSansMono"}
            if not wanted <= fonts or any("Courier" in f or "Cairo" in f for f in fonts):
                fail("%s uses the fonts %s" % (pdf, fonts))
            if name == "manual.txt" and os.path.getsize(pdf) > 250000:
                fail("the manual's PDF has %d bytes" % os.path.getsize(pdf))
            title = run(["pdfinfo", pdf]).stdout.decode()
            if not re.search(r"^Title:\s+%s$" % re.escape(source), title, re.M):
                fail("%s has not the input name as its title" % pdf)
            html = os.path.join(work, name + ".html")
            run([render, "-o", html, source])
            check_html(html, pages)
            letter = os.path.join(work, name + ".letter.pdf")
            run([render, "-p", "letter", "-o", letter, source])
            if "612 x 792" not in run(["pdfinfo", letter]).stdout.decode():
                fail("-p letter does not give letter paper")
            if pdf_pages(letter) != pages:
                fail("the letter PDF has another page count")
    print("manual: text form, PDF and HTML of the manual and its index checked")


def read_png(path):
    """Width, height and rows of grey values of an 8-bit PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG")
    pos, idat = 8, b""
    width = height = color = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            if depth != 8 or color not in (0, 2, 4, 6):
                fail("%s: PNG form %d/%d not read here" % (path, depth, color))
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[color]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        base = y * (stride + 1)
        kind, line = raw[base], bytearray(raw[base + 1:base + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        if channels == 1:
            rows.append(bytes(line))
        else:
            rows.append(bytes(sum(line[x * channels:x * channels + 3]) // 3 if channels >= 3
                              else line[x * channels] for x in range(width)))
    return width, height, rows


def word_boxes(pdf):
    boxes = run(["pdftotext", "-bbox", pdf, "-"]).stdout.decode()
    return [(float(a), float(b), float(c), float(d), w) for a, b, c, d, w in re.findall(
        r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
        boxes)]


def check_pixels(render):
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "ink.txt")
        open(source, "wb").write(b"bold bold\b\b\b\bbold under\b\b\b\b\b_____ under\r\n\f")
        pdf = os.path.join(work, "ink.pdf")
        run([render, "-o", pdf, source])
        if font_families(pdf) != {"DejaVuSansMono", "DejaVuSansMono-Bold"}:
            fail("ASCII text with bold is not drawn in DejaVu Sans Mono and its bold face")
        dpi = 200
        run(["pdftoppm", "-r", str(dpi), "-png", "-f", "1", "-l", "1", pdf,
             os.path.join(work, "page")])
        png = [name for name in os.listdir(work) if name.startswith("page")][0]
        width, height, rows = read_png(os.path.join(work, png))
        scale = dpi / 72.0
        boxes = word_boxes(pdf)
        if [box[4] for box in boxes] != ["bold", "bold", "under", "under"]:
            fail("the words of the page are %s" % [box[4] for box in boxes])

        def ink(box):
            x1, y1, x2, y2 = (int(v * scale) for v in box[:4])
            return sum(1 for y in range(y1, y2) for x in range(x1, x2) if rows[y][x] < 128)

        def full_dark_row(box):
            x1, y1, x2, y2 = (int(v * scale) for v in box[:4])
            h = y2 - y1
            for y in range(y1 + h // 2, min(height, y2 + h // 2)):
                dark = sum(1 for x in range(x1, x2) if rows[y][x] < 128)
                if dark >= 0.9 * (x2 - x1):
                    return True
            return False

        plain, heavy = ink(boxes[0]), ink(boxes[1])
        if not heavy > 1.15 * plain:
            fail("the bold word has %d ink pixels, the plain one %d" % (heavy, plain))
        if not full_dark_row(boxes[2]):
            fail("no line under the underlined word")
        if full_dark_row(boxes[3]):
            fail("a line under the word that is not underlined")
    print("pixels: bold is heavier, the underline is drawn under its word only")


# The documents of the PDF table: name, the formatted bytes, the options,
# and the fonts that must draw them (subset tags left out).
DOCUMENTS = [
    ("ascii typewriter", b"plain bold\b\b\b\bbold under\b\b\b\b\b_____ end\r\n\f",
     ["--font", "Nimbus Mono PS"], {"NimbusMonoPS-Regular", "NimbusMonoPS-Bold"}),
    ("ascii", b"  indented  and  spaced\r\nbold\b\b\b\bbold\r\n\fsecond page\r\n\f", [],
     {"DejaVuSansMono", "DejaVuSansMono-Bold"}),
    ("latin-1", "caf\u00e9 cr\u00e8me \u00e0 la \u00c6r\u00f8 \u00bd\r\n\f".encode("latin-1"),
     [], {"DejaVuSansMono"}),
    ("utf-8 accents", "caf\u00e9 cr\u00e8me na\u00efve \u0141\u00f3d\u017a \u0151\r\n\f".encode(),
     [], {"DejaVuSansMono"}),
    ("decomposed marks", "e\u0301t\u00e9 a\u0308 o\u0302\u0323 x\u0327\r\n\f".encode(), [], None),
    ("cjk", "\u4e2d\u6587\u5b57 \u65e5\u672c\u8a9e\r\n\uff21\uff22 x\u4e2d\u6587y\r\n\f".encode(),
     [], None),
    ("scripts on one line",
     "Latin \u03b5\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u043a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430"
     " \u4e2d\u6587 \uff21 \u2014 end\r\n\f".encode(), [], None),
    ("no font", "box \U00013000 and \U00013000\U00013001 here\r\n\f".encode(), [], None),
    ("control bytes", b"a\x01b\x1bc\x7fd\x02\r\n\f", [], {"DejaVuSansMono"}),
    ("tabs", b"a\tb\tc\r\n\tindented\r\nlonger\ttab\r\n\f", [], {"DejaVuSansMono"}),
]

MISSING_WARNING = ("qlmrender: no installed font has U+13000, U+13001; they are drawn as a box\n")


def check_documents(render):
    """Each document of the table as a PDF: its page count, no warning from
    pdftotext or qpdf, its copied text equal to its text form, blanks and
    wide characters included, in the fonts it should have; a character that
    no font has is one warning for the run."""
    with tempfile.TemporaryDirectory() as work:
        for name, data, options, fonts in DOCUMENTS:
            source = os.path.join(work, name.replace(" ", "_") + ".txt")
            open(source, "wb").write(data)
            pdf = source[:-4] + ".pdf"
            result = run([render, *options, "-o", pdf, source])
            warning = MISSING_WARNING.encode() if name == "no font" else b""
            if result.stderr != warning:
                fail("%s: the run says %r" % (name, result.stderr))
            text = run([render, "-T", "text", source]).stdout
            try:
                encoding = "utf-8"
                text.decode(encoding)
            except UnicodeDecodeError:
                encoding = "latin-1"
            # What a printer does not print is not drawn.
            printed = re.sub(rb"[\x00-\x08\x0b\x0e-\x1f\x7f]", b"", text)
            check_pdf_text(pdf, printed, encoding)
            check_pdf_clean(pdf)
            if fonts is not None and font_families(pdf) != fonts:
                fail("%s: drawn in the fonts %s" % (name, font_families(pdf)))
            if any("Courier" in f or "Cairo" in f for f in font_families(pdf)):
                fail("%s: a font that is not the one chosen: %s" % (name, font_families(pdf)))
    print("documents: %d documents as PDF, every character drawn and copied out" % len(DOCUMENTS))


def check_reproducible(render):
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "r.txt")
        open(source, "wb").write("r\u00e9p\u00e9t\u00e9 \u4e2d\u6587 bold\b\b\b\bbold\r\n\f".encode())
        outputs = []
        for epoch in ["0", "0", None, None]:
            env = dict(os.environ)
            env.pop("SOURCE_DATE_EPOCH", None)
            if epoch is not None:
                env["SOURCE_DATE_EPOCH"] = epoch
            pdf = os.path.join(work, "r%d.pdf" % len(outputs))
            subprocess.run([render, "--title", "T", "-o", pdf, source], env=env, check=True)
            outputs.append(open(pdf, "rb").read())
        if outputs[0] != outputs[1] or outputs[2] != outputs[3]:
            fail("two runs with the same input give different PDFs")
        info = run(["pdfinfo", os.path.join(work, "r0.pdf")]).stdout.decode()
        if not re.search(r"^CreationDate:\s+Thu Jan  1 00:00:00 1970", info, re.M):
            fail("SOURCE_DATE_EPOCH=0 does not date the PDF 1970: %s" % info)
        if not re.search(r"^Creator:\s+qlmrender 1\.2$", info, re.M) or \
                not re.search(r"^Title:\s+T$", info, re.M):
            fail("the PDF's creator or title: %s" % info)
        if "CreationDate" in run(["pdfinfo", os.path.join(work, "r2.pdf")]).stdout.decode():
            fail("a PDF made without SOURCE_DATE_EPOCH carries a date")
    print("reproducible: identical PDFs from identical runs, dated by SOURCE_DATE_EPOCH only")


def gray_page(pdf, dpi, work):
    """The first page of a PDF in grey values, as rows of bytes."""
    base = os.path.join(work, "gray")
    run(["pdftoppm", "-r", str(dpi), "-gray", "-f", "1", "-l", "1", "-singlefile", pdf, base])
    data = open(base + ".pgm", "rb").read()
    fields = data.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    pixels = fields[4]
    return [pixels[y * width:(y + 1) * width] for y in range(height)]


def check_glyph_pixels(render):
    """A decomposed and a precomposed letter look the same in their cells, a
    wide character's ink lies in its two cells, bold is heavier in a
    fallback font too, and a character no font has is a box."""
    dpi = 144
    scale = dpi / 72.0
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "g.txt")
        lines = ["x\u00e9x", "xe\u0301x", "x\u4e2dx", "\u4e2d\u6587", "\u4e2d\u6587\b\b\b\b\u4e2d\u6587",
                 "x\U00013000x"]
        open(source, "wb").write(("\r\n".join(lines) + "\r\n\f").encode())
        pdf = os.path.join(work, "g.pdf")
        run([render, "-o", pdf, source], check=False)
        rows = gray_page(pdf, dpi, work)
        boxes = word_boxes(pdf)
        if len(boxes) != len(lines):
            fail("the glyph page has the words %s" % [b[4] for b in boxes])
        # Six lines at the classic pitch of 12 points: 24 pixels a row, so
        # that each row lies on the pixel grid as the first one does.
        x1, y1, x2, y2, _ = boxes[0]
        cell = (x2 - x1) / 3

        def block(row, first_cell=0, cells=3):
            top = int(y1 * scale) + int(round(row * 12 * scale))
            left = int((x1 + first_cell * cell) * scale)
            right = int((x1 + (first_cell + cells) * cell) * scale)
            return [r[left:right] for r in rows[top:top + int(12 * scale)]]

        def ink(pixels):
            return sum(1 for r in pixels for v in r if v < 160)

        if block(0) != block(1):
            fail("e and U+0301 do not look like the precomposed letter")
        if ink(block(0, 1, 1)) == 0:
            fail("no ink for the accented letter")
        wide_row = block(2, 0, 4)
        inside = ink([r[int(cell * scale) + 1:int(3 * cell * scale) - 1] for r in wide_row])
        x_only = ink(block(0, 0, 1)) + ink(block(0, 2, 1))
        if inside == 0 or ink(wide_row) - inside > x_only * 1.05 + 4:
            fail("the wide character's ink leaves its two cells (%d of %d inside)" %
                 (inside, ink(wide_row)))
        plain, heavy = ink(block(3, 0, 4)), ink(block(4, 0, 4))
        if not heavy > 1.1 * plain:
            fail("bold in the fallback font has %d ink pixels, the plain %d" % (heavy, plain))
        box = [r[int(cell * scale):int(2 * cell * scale)] for r in block(5, 0, 3)]
        columns = [sum(1 for r in box if r[x] < 160) for x in range(len(box[0]))]
        if sum(1 for c in columns if c >= 0.5 * max(columns)) < 2 or max(columns) < 8:
            fail("the character no font has is not drawn as a box: %s" % columns)
    print("glyph pixels: composed marks, wide cells, fallback bold, the box")


def check_narrow(qlm, render, docs):
    """The manual's HTML in a 400-pixel window: no page scrolls sideways."""
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(os.path.join(docs, "manual.qlm"), work)
        shutil.copytree(os.path.join(docs, "chapters"), os.path.join(work, "chapters"))
        run([qlm, "manual.qlm", "manual.txt"], cwd=work, stdin=b"")
        page = os.path.join(work, "manual.html")
        run([render, "-o", page, os.path.join(work, "manual.txt")])
        # The browser's window is at least 500 pixels wide: the page is shown
        # in a frame of 400 pixels, which is its window.
        probe = ("<!DOCTYPE html><html><head><title>probe</title></head><body style='margin:0'>"
                 "<iframe id='f' src='manual.html' style='width:400px;height:800px;border:0'>"
                 "</iframe><script>document.getElementById('f').addEventListener('load', () => {"
                 "const w = document.getElementById('f').contentWindow, d = w.document;"
                 "let worst = 0; for (const p of d.querySelectorAll('pre.page'))"
                 " worst = Math.max(worst, p.scrollWidth - p.clientWidth);"
                 "document.title = 'widths ' + d.documentElement.scrollWidth + ' ' +"
                 " w.innerWidth + ' ' + worst; });</script></body></html>")
        probed = os.path.join(work, "probe.html")
        open(probed, "w", encoding="utf-8").write(probe)
        dom = chromium(["--allow-file-access-from-files", "--window-size=800,900",
                        "--virtual-time-budget=10000", "--dump-dom", "file://" + probed],
                       work).stdout
        match = re.search(rb"<title>widths (\d+) (\d+) (-?\d+)</title>", dom)
        if not match:
            fail("the probe gave no widths: %r" % dom[:300])
        scroll, window, worst = (int(v) for v in match.groups())
        if window != 400 or scroll > window or worst > 0:
            fail("at %d pixels the page is %d wide, a page block scrolls %d" % (window, scroll, worst))
    print("narrow: the manual's HTML fits a 400-pixel window")


def chromium(args, work):
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + os.path.join(work, "profile")]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        fail("chromium is not installed")
    return run([browser, *flags, *args], cwd=work, timeout=180)


def check_browser(qlm, render, docs):
    with tempfile.TemporaryDirectory() as work:
        for name in ["manual.qlm"]:
            shutil.copy(os.path.join(docs, name), work)
        shutil.copytree(os.path.join(docs, "chapters"), os.path.join(work, "chapters"))
        run([qlm, "manual.qlm", "manual.txt"], cwd=work, stdin=b"")
        pages = open(os.path.join(work, "manual.txt"), "rb").read().count(b"\f")
        html = os.path.join(work, "manual.html")
        run([render, "-o", html, os.path.join(work, "manual.txt")])
        url = "file://" + html
        shot = os.path.join(work, "shot.png")
        chromium(["--window-size=800,1000", "--hide-scrollbars", "--screenshot=" + shot, url], work)
        _, _, rows = read_png(shot)
        values = [v for row in rows[::4] for v in row[::4]]
        dark = sum(1 for v in values if v < 100)
        light = sum(1 for v in values if v > 200)
        if dark < 0.001 * len(values) or light < 0.3 * len(values):
            fail("the screenshot looks blank (%d dark, %d light of %d)" % (dark, light, len(values)))
        printed = os.path.join(work, "printed.pdf")
        chromium(["--no-pdf-header-footer", "--print-to-pdf=" + printed, url], work)
        count = pdf_pages(printed)
        if count != pages:
            fail("Chromium prints %d sheets, the document has %d pages" % (count, pages))
    print("browser: the manual's HTML shows text and prints on %d sheets" % pages)


def check_utf8(render):
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "u.txt")
        text = "caf\u00e9 na\u00efve\r\n\u00e9t\u00e9 \u2014 \u65e5\u672c\r\n\f"
        bold = "na\u00efve\b\b\b\b\bna\u00efve e\u0301t\u00e9\b\b\b___\r\n\f"
        open(source, "wb").write((text + bold).encode("utf-8"))
        pdf = os.path.join(work, "u.pdf")
        run([render, "-o", pdf, source])
        fonts = font_families(pdf)
        if not {"DejaVuSansMono", "DejaVuSansMono-Bold"} <= fonts:
            fail("the UTF-8 PDF uses the fonts %s" % fonts)
        check_pdf_clean(pdf)
        shown = run(["pdftotext", "-enc", "UTF-8", pdf, "-"]).stdout.decode()
        for word in ["caf\u00e9", "na\u00efve", "\u2014", "\u65e5", "\u00e9t\u00e9"]:
            if word not in shown:
                fail("pdftotext does not find %r in the UTF-8 PDF: %r" % (word, shown))
        plain = run([render, "-T", "text", source]).stdout.decode("utf-8")
        if plain != "caf\u00e9 na\u00efve\n\u00e9t\u00e9 \u2014 \u65e5\u672c\n\fna\u00efve e\u0301t\u00e9\n\f":
            fail("text form of the UTF-8 file: %r" % plain)
        latin = run([render, "--encoding", "latin-1", "-T", "text", source]).stdout
        if b"\xc3\xa9" not in latin:
            fail("--encoding latin-1 does not keep the bytes")
        html = os.path.join(work, "u.html")
        run([render, "-o", html, source])
        data = open(html, encoding="utf-8").read()
        if "<b>na\u00efve</b>" not in data or "<u>e\u0301t\u00e9</u>" not in data:
            fail("the HTML of the UTF-8 file lacks the bold or underlined word")
        # A Latin-1 file (not valid UTF-8) from a pipe: the spooled input is
        # read again for the page geometry.
        latin_source = "caf\u00e9\b\b\b\b____\r\n\f".encode("latin-1")
        piped = run([render, "-T", "pdf"], stdin=latin_source).stdout
        open(os.path.join(work, "l.pdf"), "wb").write(piped)
        shown = run(["pdftotext", "-enc", "UTF-8", os.path.join(work, "l.pdf"), "-"]).stdout.decode()
        if "caf\u00e9" not in shown:
            fail("a Latin-1 pipe does not come out as Latin-1 text: %r" % shown)
        if font_families(os.path.join(work, "l.pdf")) != {"DejaVuSansMono"}:
            fail("Latin-1 text is not drawn in the same font as any other")
        # The encoding is that of the whole input, also where the first byte
        # above 127 comes after many lines of ASCII and the one that is no
        # UTF-8 comes later still: "caf" + C3 A9 underlined by one BS _ is an
        # underlined e-acute in UTF-8, and Latin-1 A-tilde then an underlined
        # copyright sign (written in UTF-8 by the terminal form).
        ascii = b"ascii line\r\n" * 20000
        under = b"caf\xc3\xa9\b_\r\n"
        for name, tail, shown in [
            ("late-utf8.txt", b"", b"caf\x1b[4m\xc3\xa9\x1b[0m\n"),
            ("late-latin.txt", b"\xe9\r\n", b"caf\xc3\x83\x1b[4m\xc2\xa9\x1b[0m\n\xc3\xa9\n"),
        ]:
            late = os.path.join(work, name)
            open(late, "wb").write(ascii + under + tail)
            for source_args, stdin in [([late], None), ([], ascii + under + tail)]:
                got = run([render, "-T", "ansi"] + source_args, stdin=stdin).stdout
                if got != b"ascii line\n" * 20000 + shown:
                    fail("%s %s: the terminal form ends %r" % (name, source_args, got[-40:]))
                got = run([render, "-T", "text"] + source_args, stdin=stdin).stdout
                if got != b"ascii line\n" * 20000 + b"caf\xc3\xa9\n" + tail.replace(b"\r", b""):
                    fail("%s %s: the text form ends %r" % (name, source_args, got[-40:]))
    print("utf8: embedded DejaVu Sans Mono, searchable; Latin-1 through a pipe")


def check_bad_inputs(render):
    with tempfile.TemporaryDirectory() as work:
        def path(name):
            return os.path.join(work, name)

        open(path("empty.txt"), "wb").close()
        if run([render, "-T", "text", path("empty.txt")]).stdout != b"":
            fail("an empty file gives text")
        run([render, "-o", path("empty.pdf"), path("empty.txt")])
        if pdf_pages(path("empty.pdf")) != 1:
            fail("an empty file does not give one empty sheet")
        run([render, "-o", path("empty.html"), path("empty.txt")])
        check_html(path("empty.html"), 1)

        open(path("noff.txt"), "wb").write(b"one\r\ntwo\r\n")
        run([render, "-o", path("noff.pdf"), path("noff.txt")])
        if pdf_pages(path("noff.pdf")) != 1:
            fail("a file without form feeds is not one page")
        if run([render, "-T", "text", path("noff.txt")]).stdout != b"one\ntwo\n":
            fail("text form of a file without form feeds")

        # A line is cut after 32,767 columns, with one warning that names it.
        huge = b"x" * (10 * 1024 * 1024) + b"\r\n\f"
        open(path("huge.txt"), "wb").write(huge)
        result = run([render, "-T", "text", path("huge.txt")], timeout=60)
        if result.stdout != b"x" * 32767 + b"\n\f" or result.stderr != \
                b"qlmrender: page 1, line 1: longer than 32767 columns; cut there\n":
            fail("a 10 MB line is not cut at 32767 columns: %r" % result.stderr)
        run([render, "-o", path("huge.pdf"), path("huge.txt")], timeout=120)
        if pdf_text(path("huge.pdf")).count(b"x") != 32767:
            fail("a 10 MB line is not wrapped and cut at 32767 columns in the PDF")
        run([render, "-o", path("huge.html"), path("huge.txt")], timeout=60)
        # A PDF takes memory by its sheets, not by the length of a line:
        # 30 MB without a line end, in a fresh process whose peak is read.
        open(path("long.txt"), "wb").write(b"long line \t" * (3 * 1024 * 1024))
        peak = run([sys.executable, "-c", "import resource, subprocess, sys; "
                    "subprocess.run(sys.argv[1:], check=True); "
                    "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)",
                    render, "-o", path("long.pdf"), path("long.txt")], timeout=120).stdout
        # A sanitizer build keeps freed memory in quarantine: its peak says
        # nothing of the program's.
        sanitized = b"__asan_init" in open(render, "rb").read()
        if int(peak) > 120 * 1024 and not sanitized:
            fail("a 30 MB line takes %d KB to render as PDF" % int(peak))
        if pdf_text(path("long.pdf")).count(b"o") != 2048:
            fail("a 30 MB line is not wrapped and cut at 32767 columns in the PDF")

        # No page limit: 40,000 small pages, each its own sheet, the last
        # one holding its number.
        open(path("pages.txt"), "wb").write(
            b"".join(b"page %d\r\n\f" % number for number in range(1, 40001)))
        run([render, "-o", path("pages.pdf"), path("pages.txt")], timeout=120)
        if pdf_pages(path("pages.pdf")) != 40000:
            fail("40,000 pages do not give 40,000 sheets")
        last = run(["pdftotext", "-f", "40000", "-l", "40000", path("pages.pdf"), "-"]).stdout
        if last.split() != [b"page", b"40000"]:
            fail("the 40,000th sheet shows %r" % last)
        run(["qpdf", "--check", path("pages.pdf")])

        result = run([render, "-o", path("out.pdf"), path("missing.txt")], check=False)
        if result.returncode != 1 or \
                result.stderr != ("qlmrender: %s: No such file or directory\n" % path("missing.txt")).encode():
            fail("missing input: status %d, %r" % (result.returncode, result.stderr))
        if os.path.exists(path("out.pdf")):
            fail("a missing input left an output file")

        result = run([render, path("noff.txt"), "-o", path("no/such/dir.pdf")], check=False)
        if result.returncode != 1 or b"No such file or directory" not in result.stderr:
            fail("unwritable output: status %d, %r" % (result.returncode, result.stderr))

        result = run([render, "-T", "text", work], check=False)
        if result.returncode != 1 or b"Is a directory" not in result.stderr:
            fail("a directory as input: status %d, %r" % (result.returncode, result.stderr))

        # A device other than a terminal may never end (the zero device
        # would fill the temporary folder): refused, named or on standard
        # input, before anything is read or written (the file size limit
        # keeps a run that did read it from filling the disk).
        def bounded_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))

        for args, stdin, name in ((["/dev/zero"], None, "/dev/zero"),
                                  ([], open("/dev/zero", "rb"), "standard input")):
            result = subprocess.run([render, "-T", "html", "-o", path("zero.html"), *args],
                                    stdin=stdin, capture_output=True, timeout=20,
                                    preexec_fn=bounded_files)
            if stdin is not None:
                stdin.close()
            if result.returncode != 1 or result.stderr != (
                    "qlmrender: %s: not a file, a FIFO or a terminal\n" % name).encode():
                fail("the zero device as input: status %d, %r" % (result.returncode, result.stderr))
            if os.path.exists(path("zero.html")):
                fail("the zero device as input left an output file")

        # A write that fails half way (the file size limit of a full disk):
        # the old output stays as it was and nothing else is left.
        open(path("kept.txt"), "wb").write(b"old contents\n")
        open(path("lines.txt"), "wb").write(b"a line of text\r\n" * 100000)
        before = sorted(os.listdir(work))

        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (100000, 100000))

        result = run([render, "-T", "text", "-o", path("kept.txt"), path("lines.txt")],
                     preexec=small_files, check=False)
        if result.returncode != 1 or result.stderr != (
                "qlmrender: %s: File too large\n" % path("kept.txt")).encode():
            fail("failed write: status %d, %r" % (result.returncode, result.stderr))
        if open(path("kept.txt"), "rb").read() != b"old contents\n":
            fail("a failed write changed the old output")
        if sorted(os.listdir(work)) != before:
            fail("a failed write left files: %s" % (set(os.listdir(work)) - set(before)))
    print("bad inputs: empty, without form feeds, 10 and 30 MB lines, 40,000 pages, missing, "
          "unwritable, a device")


def check_long_lines(render):
    """A line of 200 MB (one letter, or tabs) is cut at 32,767 columns with
    one warning, in every form, and the run stays below 64 MB."""
    # A sanitizer build keeps freed memory in quarantine and runs slowly:
    # it gets a line of 20 MB and no measure of its peak.
    sanitized = b"__asan_init" in open(render, "rb").read()
    size = (20 if sanitized else 200) * 1024 * 1024
    warning = b"qlmrender: page 1, line 1: longer than 32767 columns; cut there\n"
    with tempfile.TemporaryDirectory() as work:
        for name, byte, text in (("letter", b"x", b"x" * 32767), ("tabs", b"\t", b"\t" * 4096)):
            source = os.path.join(work, name + ".txt")
            with open(source, "wb") as out:
                for _ in range(size // (1 << 20)):
                    out.write(byte * (1 << 20))
                out.write(b"\r\n\f")
            for form in ("text", "ansi", "html", "pdf"):
                output = os.path.join(work, "out." + form)
                result = run([sys.executable, "-c", "import resource, subprocess, sys; "
                              "subprocess.run(sys.argv[1:], check=True); "
                              "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)",
                              render, "-T", form, "-o", output, source], timeout=300)
                if result.stderr != warning:
                    fail("%s, %s: %r" % (name, form, result.stderr))
                if int(result.stdout) >= 64 * 1024 and not sanitized:
                    fail("a 200 MB line of %s takes %d KB as %s" % (name, int(result.stdout), form))
                if form == "text" and open(output, "rb").read() != text + b"\n\f":
                    fail("the text form of a 200 MB line of %s is not cut at 32767 columns" % name)
                if form == "pdf" and pdf_text(output).count(byte) != (32767 if byte == b"x" else 0):
                    fail("a 200 MB line of %s is not wrapped and cut in the PDF" % name)
                os.remove(output)
            os.remove(source)
    print("long lines: 200 MB of one letter and of tabs, cut, below 64 MB")


def check_signals(render):
    """An interrupted run removes its private file, keeps the old output,
    says "Interrupted" and ends with 128 plus the signal; closed standard
    descriptors are opened on the null device first, so that no file of the
    run takes their place."""
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "long.txt")
        open(source, "wb").write((b"long line " * 8 + b"\r\n") * (500 * 1024))
        target = os.path.join(work, "out.pdf")
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            open(target, "wb").write(b"old")
            child = subprocess.Popen([render, "-o", target, source], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
            # Once the private file exists, the run is writing.
            for _ in range(200):
                if any(n.startswith(".qlm-") for n in os.listdir(work)):
                    break
                time.sleep(0.02)
            child.send_signal(number)
            _, err = child.communicate(timeout=60)
            if child.returncode != 128 + number or err != b"Interrupted\n":
                fail("signal %d: status %d, %r" % (number, child.returncode, err))
            if sorted(os.listdir(work)) != ["long.txt", "out.pdf"] or \
                    open(target, "rb").read() != b"old":
                fail("signal %d left %s" % (number, os.listdir(work)))
        small = os.path.join(work, "small.txt")
        open(small, "wb").write(b"a b\bb\r\n\f")
        out = os.path.join(work, "out.txt")
        open(out, "wb").write(b"old")

        def closed(*descriptors):
            return lambda: [os.close(d) for d in descriptors]

        result = subprocess.run([render, "-o", out, small], preexec_fn=closed(0, 1),
                                capture_output=False, timeout=60)
        if result.returncode != 0 or open(out, "rb").read() != b"a b\n\f":
            fail("with standard input and output closed: status %d, %r" %
                 (result.returncode, open(out, "rb").read()))
        pdf = os.path.join(work, "piped.pdf")
        reader, writer = os.pipe()
        os.write(writer, b"a b\bb\r\n\f")
        os.close(writer)
        result = subprocess.run([render, "-T", "pdf", "-o", pdf], stdin=reader,
                                preexec_fn=closed(1), timeout=60)
        os.close(reader)
        if result.returncode != 0 or pdf_pages(pdf) != 1:
            fail("a piped input with standard output closed: status %d" % result.returncode)
    print("signals: interrupted runs leave the old output; closed descriptors")


def check_usage(render):
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "in.txt")
        open(source, "wb").write(b"a <&> b\bb\r\n\f")
        for args in (["-T", "png", source], ["--bogus", source], ["-x"], ["-", source, "-"],
                     ["--map", "a.map", "--map", "b.map", source], ["--map", "", source],
                     ["-o"], ["-p", "a5", source], ["--encoding", "ebcdic", source]):
            result = run([render, *args], check=False)
            lines = result.stderr.decode().splitlines()
            if result.returncode != 2 or len(lines) != 1 or not lines[0].startswith("qlmrender: "):
                fail("usage error %s: status %d, %r" % (args, result.returncode, result.stderr))
        help_text = run([render, "--help"]).stdout.decode()
        if not help_text.startswith("Usage: qlmrender") or run([render, "-h"]).stdout.decode() != help_text:
            fail("--help and -h: %r" % help_text)
        if run([render, "--version"]).stdout != b"QLMRENDER, Version 1.2\n":
            fail("--version")
        starts = {"x.pdf": b"%PDF-", "x.html": b"<!DOCTYPE html>", "x.HTM": b"<!DOCTYPE html>",
                  "x.txt": b"a <&> b\n\f", "x.out": b"a <&> b\n\f"}
        for name, start in starts.items():
            target = os.path.join(work, name)
            run([render, "-o", target, source])
            if not open(target, "rb").read().startswith(start):
                fail("-o %s does not choose its form" % name)
        # Standard input, standard output not a terminal: the text form.
        if run([render], stdin=open(source, "rb").read()).stdout != b"a <&> b\n\f":
            fail("standard input to standard output")
        if run([render, "-"], stdin=open(source, "rb").read()).stdout != b"a <&> b\n\f":
            fail("'-' as the input")
        # Standard output a terminal: the ansi form.
        master, slave = pty.openpty()
        subprocess.run([render, source], stdout=slave, timeout=60, check=True)
        os.close(slave)
        shown = os.read(master, 4096)
        os.close(master)
        if b"\x1b[1mb\x1b[0m" not in shown:
            fail("a terminal does not get the ansi form: %r" % shown)
        ansi = run([render, "-T", "ansi", source]).stdout
        if ansi != b"a <&> \x1b[1mb\x1b[0m\n\f":
            fail("ansi form: %r" % ansi)
        html = run([render, "-T", "html", "--title", "T <&>", source]).stdout.decode()
        if "a &lt;&amp;&gt; <b>b</b>\n" not in html or "<title>T &lt;&amp;&gt;</title>" not in html:
            fail("html form does not escape: %r" % html)
        # Control characters and non-characters never reach the HTML, and a
        # title that is not UTF-8 is shown with U+FFFD in both forms.
        odd = os.path.join(work, "odd.txt")
        open(odd, "wb").write("a\uffffb\ufdd0c\U0010fffed\r\n\f".encode())
        page = run([render, "-T", "html", "--title", "T\x1b<\x7f>", odd]).stdout
        if b"\x1b" in page or b"\x7f" in page or "\uffff".encode() in page or \
                "\ufdd0".encode() in page or b"<title>T&lt;&gt;</title>" not in page or \
                b"abcd\n" not in page:
            fail("control characters or non-characters in the HTML: %r" % page[-200:])
        open(os.path.join(work, "odd.html"), "wb").write(page)
        check_html(os.path.join(work, "odd.html"), 1)
        latin_name = os.path.join(work.encode(), b"caf\xe9\x1b.txt")
        shutil.copy(source, latin_name)
        run([render, "-o", os.path.join(work, "latin.pdf"), latin_name])
        if "caf\ufffd.txt" not in run(["pdfinfo", os.path.join(work, "latin.pdf")]).stdout.decode():
            fail("a title that is not UTF-8 is not shown with U+FFFD")
        os.unlink(latin_name)
        pdf = os.path.join(work, "titled.pdf")
        run([render, "--title", "A title", "-o", pdf, source])
        if not re.search(r"^Title:\s+A title$", run(["pdfinfo", pdf]).stdout.decode(), re.M):
            fail("--title does not reach the PDF")
        # A symbolic link at the output is replaced, never followed (it may
        # have been planted to reach another file); a FIFO is written in
        # place, never replaced by a file.
        open(os.path.join(work, "real.txt"), "wb").write(b"old\n")
        os.symlink("real.txt", os.path.join(work, "link.txt"))
        run([render, "-o", os.path.join(work, "link.txt"), source])
        if os.path.islink(os.path.join(work, "link.txt")) or \
                open(os.path.join(work, "link.txt"), "rb").read() != b"a <&> b\n\f" or \
                open(os.path.join(work, "real.txt"), "rb").read() != b"old\n":
            fail("-o of a symbolic link")
        fifo = os.path.join(work, "fifo")
        os.mkfifo(fifo)
        reader = subprocess.Popen(["cat", fifo], stdout=subprocess.PIPE)
        run([render, "-T", "text", "-o", fifo, source])
        if reader.communicate(timeout=60)[0] != b"a <&> b\n\f" or not stat.S_ISFIFO(
                os.lstat(fifo).st_mode):
            fail("-o of a FIFO is not written in place")
        # The input named as the output, by its name, through a link, or as
        # standard input: refused, nothing written.
        os.symlink("in.txt", os.path.join(work, "in-link.txt"))
        before = open(source, "rb").read()
        for args, stdin in ((["-o", source, source], None),
                            (["-T", "pdf", "-o", os.path.join(work, "in-link.txt"), source], None),
                            (["-T", "html", "-o", source], open(source, "rb"))):
            result = subprocess.run([render, *args], stdin=stdin, capture_output=True, timeout=60)
            if result.returncode != 1 or b"the output file is also the input file" not in \
                    result.stderr or open(source, "rb").read() != before:
                fail("output = input %s: status %d, %r" % (args, result.returncode, result.stderr))
        os.unlink(os.path.join(work, "in-link.txt"))
        result = run([render, "-o", work, source], check=False)
        if result.returncode != 1 or b"Is a directory" not in result.stderr:
            fail("-o of a directory: status %d, %r" % (result.returncode, result.stderr))
        # An output name of the longest length a name may have: the private
        # name it is written under first fits as well.
        longest = os.path.join(work, "n" * 251 + ".txt")
        run([render, "-o", longest, source])
        if open(longest, "rb").read() != b"a <&> b\n\f":
            fail("an output name of 255 bytes")
        os.unlink(longest)
        leftovers = [n for n in os.listdir(work) if re.search(r"\.[A-Za-z0-9]{6}$", n)]
        if leftovers:
            fail("temporary files left: %s" % leftovers)
    print("usage: options, forms from the output name, exit statuses")


def decode_escaped(text):
    out, i = bytearray(), 0
    simple = {"N": b"\r\n", "n": b"\n", "r": b"\r", "f": b"\f", "b": b"\b", "t": b"\t",
              "e": b"\x1b", "s": b" ", "\\": b"\\"}

    def unit(i):
        if text[i] != "\\":
            return text[i].encode("latin-1"), i + 1
        c = text[i + 1]
        if c in simple:
            return simple[c], i + 2
        if c == "x":
            return bytes([int(text[i + 2:i + 4], 16)]), i + 4
        raise ValueError("bad escape \\" + c)

    while i < len(text):
        if text[i] == "\n":
            i += 1
            continue
        if text.startswith("\\{", i):
            end = text.index("}", i)
            count = int(text[i + 2:end])
            piece, i = unit(end + 1)
            out += piece * count
            continue
        piece, i = unit(i)
        out += piece
    return bytes(out)


def copy_case_inputs(case, work):
    inputs = os.path.join(case, "in")
    if not os.path.isdir(inputs):
        return
    for root, _, files in os.walk(inputs):
        target_dir = os.path.join(work, os.path.relpath(root, inputs))
        os.makedirs(target_dir, exist_ok=True)
        for name in files:
            data = open(os.path.join(root, name), "rb").read()
            if name.endswith(".esc"):
                data, name = decode_escaped(data.decode("latin-1")), name[:-4]
            open(os.path.join(target_dir, name), "wb").write(data)


def check_cases(qlm, render, cases):
    """For every formatter case: the text form of its output equals its
    output made with -da, CR LF turned into LF. Outputs whose -da form holds
    a backspace, a CR without LF or a LF without CR are left out: bytes of
    the write command, or bold and underline enabled again by the document,
    and the text form reads those bytes as what they are."""
    compared, left_out = 0, []
    for root, _, files in sorted(os.walk(cases)):
        if "cmd" not in files or any(f.startswith("cmd.") for f in files):
            continue
        if "file_size_limit" in files or "fifos" in files or os.path.isdir(
                os.path.join(root, "fifo_in")):
            continue
        lines = open(os.path.join(root, "cmd"), "rb").read().decode("latin-1").split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        if lines and lines[0].startswith("#"):
            lines.pop(0)  # what the case checks
        if not lines:
            lines = ["qlm", "in.txt", "out.txt"]
        if lines[0] != "qlm" or len(lines) < 3:
            continue
        args = lines[1:]
        output = args[-1]
        if output.startswith("-") or output.startswith("@") or "/" in output:
            continue
        stdin = b""
        if "stdin" in files:
            stdin = open(os.path.join(root, "stdin"), "rb").read()
        elif "stdin.esc" in files:
            stdin = decode_escaped(open(os.path.join(root, "stdin.esc"), "rb").read().decode("latin-1"))
        outputs = []
        for options in ([], ["-da"]):
            with tempfile.TemporaryDirectory() as work:
                copy_case_inputs(root, work)
                if os.path.exists(os.path.join(work, output)):
                    outputs = []
                    break
                run([qlm, *options, *args], cwd=work, stdin=stdin, timeout=60, check=False)
                target = os.path.join(work, output)
                if not os.path.isfile(target):
                    break
                outputs.append(open(target, "rb").read())
        if len(outputs) != 2:
            continue
        formatted, plain = outputs
        if b"\b" in plain or re.search(rb"\r(?!\n)|(?<!\r)\n", plain):
            left_out.append(os.path.relpath(root, cases))
            continue
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "out.txt")
            open(source, "wb").write(formatted)
            text = run([render, "-T", "text", source]).stdout
        if text != text_form(plain):
            fail("case %s: the text form differs from qlm -da" % os.path.relpath(root, cases))
        compared += 1
    if compared < 50:
        fail("only %d cases compared" % compared)
    print("cases: text form equals qlm -da on %d cases; left out (overstrikes in the -da output): %s" %
          (compared, ", ".join(left_out) or "none"))


MAP_DOCUMENT = b""".pl 8
.nltop 1
.nlheader 1
.nlfooter 1
.nlbottom 1
.lm 1
.rm 20
.nf
.pn l
.fo 1///#/
.cl 0 Preface
Front
.contsel 1
.cl 0 Figure <one>
.contsel 0
.bp 1
.pn a
.cl 0 Start
one
two
three
four
.cl 1 Part
.cl 2 Detail
five
six
.pc
"""


def html_links(path):
    """The page blocks, the targets of the links and the anchors of an HTML file
    that a strict parser takes (one of HTML 4, which knows no <nav>: that tag
    is left out of the check)."""
    data = open(path, "rb").read().decode("utf-8")
    checked = os.path.join(os.path.dirname(path), "checked.html")
    open(checked, "wb").write(data.replace("<nav", "<div").replace("</nav>", "</div>").encode())
    result = run(["xmllint", "--html", "--noout", checked], check=False)
    if result.returncode != 0 or result.stderr:
        fail("xmllint --html %s: %s" % (path, result.stderr.decode(errors="replace")))
    data = open(path, "rb").read().decode("utf-8")
    hrefs = re.findall(r'href="([^"]*)"', data)
    ids = set(re.findall(r' id="([^"]*)"', data))
    for href in hrefs:
        if not href.startswith("#") or href[1:] not in ids:
            fail("%s: the link %s leads nowhere in the file" % (path, href))
    return data, hrefs


def roman(number):
    text = ""
    for value, letters in ((1000, "m"), (900, "cm"), (500, "d"), (400, "cd"), (100, "c"),
                           (90, "xc"), (50, "l"), (40, "xl"), (10, "x"), (9, "ix"), (5, "v"),
                           (4, "iv"), (1, "i")):
        while number >= value:
            text += letters
            number -= value
    return text


def pdf_map_view(path):
    """What qpdf reads of a PDF's page labels, outline and links: the label of
    every page as a viewer shows it, the outline as (title, page, kids), and
    per page the pages its links lead to."""
    result = run(["qpdf", "--json=2", path])
    if result.stderr:
        fail("qpdf: %s: %s" % (path, result.stderr.decode(errors="replace")))
    data = json.loads(result.stdout)
    pages = len(data["pages"])
    objects = data["qpdf"][1]
    value = lambda ref: objects.get("obj:" + ref, {}).get("value")
    page_of = {page["object"]: page["pageposfrom1"] for page in data["pages"]}
    text = lambda item: item[2:] if isinstance(item, str) and item.startswith("u:") else item

    labels = []
    ranges = data.get("pagelabels") or []
    for index in range(pages):
        if not ranges:
            break
        start = max((r for r in ranges if r["index"] <= index), key=lambda r: r["index"])
        label = start["label"]
        number = label.get("/St", 1) + index - start["index"]
        style = {"/D": str(number), "/r": roman(number), "/R": roman(number).upper()}
        labels.append(text(label.get("/P", "")) + style.get(label.get("/S"), ""))

    # The named destinations: name -> page.
    dests = {}
    catalog = value(objects["trailer"]["value"]["/Root"])
    names = catalog.get("/Names")
    names = value(names) if isinstance(names, str) else names
    tree = names.get("/Dests") if isinstance(names, dict) else None
    pending = [tree] if tree else []
    while pending:
        node = value(pending.pop())
        for kid in node.get("/Kids", []):
            pending.append(kid)
        pairs = node.get("/Names", [])
        for i in range(0, len(pairs), 2):
            dest = pairs[i + 1]
            dest = value(dest) if isinstance(dest, str) else dest
            if isinstance(dest, dict):
                dest = dest["/D"]
            dests[text(pairs[i])] = page_of[dest[0]]

    def outline(items):
        return [(item["title"], item["destpageposfrom1"], outline(item["kids"])) for item in items]

    links = []
    for page in data["pages"]:
        targets = []
        for annotation in value(page["object"]).get("/Annots", []):
            link = value(annotation)
            if link.get("/Subtype") != "/Link":
                continue
            dest = link.get("/Dest")
            targets.append(dests.get(text(dest)) if isinstance(dest, str) else page_of[dest[0]])
        links.append(targets)
    return labels, outline(data.get("outlines", [])), links


def check_map(qlm, qlmidx, render, docs):
    with tempfile.TemporaryDirectory() as work:
        open(os.path.join(work, "doc.qlm"), "wb").write(MAP_DOCUMENT)
        run([qlm, "-pm", "doc.qlm", "doc.txt"], cwd=work, stdin=b"")
        html = os.path.join(work, "doc.html")
        run([render, "--map", "qlm.map", "--author", "A <b>", "--subject", "S", "-o", html,
             os.path.join(work, "doc.txt")], cwd=work)
        data, hrefs = html_links(html)
        nav = data.find("<nav")
        if nav < 0 or nav > data.find("<pre"):
            fail("no outline before the first sheet")
        # The outline: table 0 nested by level, then table 1; the printed
        # contents lines: Preface, Start on sheet 3, Part, Detail on sheet 4.
        outline = re.findall(r'<li><a href="#page-(\d+)">([^<]*)</a>', data)
        if outline != [("1", "Preface"), ("2", "Start"), ("3", "Part"), ("3", "Detail"),
                       ("1", "Figure &lt;one&gt;")]:
            fail("outline %s" % outline)
        if data.count("<ul>") != 3:
            fail("the outline is not nested by level")
        lines = re.findall(r'<a href="#page-(\d+)">(Preface|Start|   Part|      Detail) ', data)
        if lines != [("1", "Preface"), ("2", "Start"), ("3", "   Part"), ("3", "      Detail")]:
            fail("contents links %s" % lines)
        if '<meta name="author" content="A &lt;b&gt;">' not in data or \
                '<meta name="description" content="S">' not in data:
            fail("--author and --subject do not reach the HTML")
        # The PDF: labels, bookmarks nested by level, the contents lines'
        # links.
        pdf = os.path.join(work, "doc.pdf")
        run([render, "--map", "qlm.map", "--author", "A", "--subject", "S", "-o", pdf,
             os.path.join(work, "doc.txt")], cwd=work)
        labels, outline, links = pdf_map_view(pdf)
        if labels != ["i", "1", "2", "3"]:
            fail("PDF page labels %s" % labels)
        wanted = [("Preface", 1, []), ("Start", 2, [("Part", 3, [("Detail", 3, [])])]),
                  ("Figure <one>", 1, [])]
        if outline != wanted:
            fail("PDF outline %s" % outline)
        if links != [[], [], [1, 2], [3, 3]]:
            fail("PDF contents links %s" % links)
        info = run(["pdfinfo", pdf]).stdout.decode()
        if not re.search(r"^Author:\s+A$", info, re.M) or not re.search(r"^Subject:\s+S$", info,
                                                                         re.M):
            fail("--author and --subject do not reach the PDF")
        check = run(["qpdf", "--check", pdf], check=False)
        if check.returncode != 0 or b"WARNING" in check.stdout + check.stderr:
            fail("qpdf --check: %r" % (check.stdout + check.stderr))
        # Two inputs, each with its map: one PDF of all sheets, both outlines.
        two = os.path.join(work, "two.pdf")
        run([render, "--map", "qlm.map", "--map", "qlm.map", "-o", two, "doc.txt", "doc.txt"],
            cwd=work)
        labels, outline, links = pdf_map_view(two)
        if labels != ["i", "1", "2", "3", "i", "1", "2", "3"] or len(outline) != 6 or \
                outline[3][1] != 5 or links[6] != [5, 6]:
            fail("two inputs: labels %s, outline %s, links %s" % (labels, outline, links))
        # Without --map: the HTML of old, no link at all.
        plain = run([render, "-T", "html", os.path.join(work, "doc.txt")]).stdout
        if b"href=" in plain or b"<nav" in plain:
            fail("links without a map")
        # A map of another form of the document: one warning line, no links.
        open(os.path.join(work, "doc.txt"), "ab").write(b"extra\r\n")
        result = run([render, "--map", "qlm.map", "-T", "html", "doc.txt"], cwd=work)
        warning = result.stderr.decode().splitlines()
        if len(warning) != 1 or not warning[0].startswith("qlmrender: qlm.map: warning: "):
            fail("stale map: %r" % result.stderr)
        if b"href=" in result.stdout or result.stdout != run(
                [render, "-T", "html", "doc.txt"], cwd=work).stdout:
            fail("a stale map is used")
        stale = os.path.join(work, "stale.pdf")
        result = run([render, "--map", "qlm.map", "-o", stale, "doc.txt"], cwd=work)
        if len(result.stderr.decode().splitlines()) != 1 or pdf_map_view(stale) != ([], [], [
                [] for _ in range(pdf_pages(stale))]):
            fail("a stale map is used in the PDF")
        # A map that is none: exit 1, the file and line named.
        mapped = open(os.path.join(work, "qlm.map"), "rb").read().split(b"\r\n")
        mapped[3] = b"sheet x"
        open(os.path.join(work, "bad.map"), "wb").write(b"\r\n".join(mapped))
        result = run([render, "--map", "bad.map", "-T", "html", "doc.txt"], cwd=work,
                     check=False)
        if result.returncode != 1 or not result.stderr.startswith(b"qlmrender: bad.map:4: error: "):
            fail("corrupt map: status %d, %r" % (result.returncode, result.stderr))
        result = run([render, "--map", "missing.map", "doc.txt"], cwd=work, check=False)
        if result.returncode != 1 or b"missing.map" not in result.stderr:
            fail("missing map: status %d, %r" % (result.returncode, result.stderr))

        # The manual and its index, each with its map, as one document.
        format_manual(qlm, qlmidx, docs, work, "-pm")
        os.rename(os.path.join(work, "qlm.map"), os.path.join(work, "index.map"))
        run([qlm, "-pm", "manual.qlm", "again.txt"], cwd=work, stdin=b"")
        if open(os.path.join(work, "again.txt"), "rb").read() != \
                open(os.path.join(work, "manual.txt"), "rb").read():
            fail("the manual formats differently with -pm")
        pages = [open(os.path.join(work, n), "rb").read().count(b"\f")
                 for n in ("manual.txt", "index.txt")]
        both = os.path.join(work, "both.html")
        run([render, "--map", "qlm.map", "--map", "index.map", "-o", both, "manual.txt",
             "index.txt"], cwd=work)
        data, hrefs = html_links(both)
        if data.count('<pre class="page"') != sum(pages):
            fail("two inputs do not give one document of all their sheets")
        titles = re.findall(r'<li><a href="#page-\d+">([^<]*)</a>', data)
        if len(titles) < 10 or not any("page map" in t.lower() for t in titles):
            fail("the manual's outline: %s" % titles)
        pdf = os.path.join(work, "both.pdf")
        run([render, "--map", "qlm.map", "--map", "index.map", "-o", pdf, "manual.txt",
             "index.txt"], cwd=work)
        if pdf_pages(pdf) != sum(pages):
            fail("two inputs do not give one PDF of all their sheets")
        labels, outline, links = pdf_map_view(pdf)
        records = [line.split(" ", 5) for line in
                   open(os.path.join(work, "qlm.map"), "rb").read().decode().split("\r\n")]
        sheet_labels = [r[2] if len(r) > 2 else None for r in records if r[0] == "sheet"]
        for sheet, label in enumerate(sheet_labels, 1):
            if label is not None and labels[sheet - 1] != label:
                fail("the manual's sheet %d is labelled %s, not %s" % (sheet, labels[sheet - 1],
                                                                       label))
        if "12" not in labels or "I-1" not in labels[pages[0]:]:
            fail("the manual's labels: %s" % labels)
        entries = {r[1]: r for r in records if r[0] == "entry"}
        expected_links = {}
        for r in records:
            if r[0] == "line":
                expected_links.setdefault(int(r[1]), []).append(int(entries[r[3]][4]))
        for sheet, targets in enumerate(links, 1):
            if targets != expected_links.get(sheet, []):
                fail("the manual's sheet %d links to %s" % (sheet, targets))
        titles = [entry[5] for entry in entries.values() if len(entry) > 5]
        top = [item[0] for item in outline]
        if len(top) != 13 or top[0] != "1  Introduction" or \
                sum(1 + len(item[2]) for item in outline) != len(titles):
            fail("the manual's outline: %s" % top)
    print("map: outline, contents links, stale and corrupt maps, two inputs in one document")


def main():
    if len(sys.argv) < 2:
        fail(__doc__)
    check, args = sys.argv[1], [os.path.realpath(a) for a in sys.argv[2:]]
    checks = {"manual": check_manual, "pixels": check_pixels, "browser": check_browser,
              "utf8": check_utf8, "bad_inputs": check_bad_inputs, "usage": check_usage,
              "cases": check_cases, "documents": check_documents,
              "reproducible": check_reproducible, "glyph_pixels": check_glyph_pixels,
              "narrow": check_narrow, "signals": check_signals,
              "map": check_map, "long_lines": check_long_lines}
    checks[check](*args)


if __name__ == "__main__":
    main()
