#!/usr/bin/env bash
# Installs the build as "make install DESTDIR=... PREFIX=/usr" does (cmake
# --install with DESTDIR and the prefix /usr), checks the whole list of
# installed files against the list below, the copied files against their
# sources, the formatted documents, and runs the installed programs.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR RENDERER_BUILT(0|1)
set -euo pipefail

cmake=$1
build=$(realpath "$2")
source=$(realpath "$3")
rendered=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/dest/usr

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$work/dest "$cmake" --install "$build" --prefix /usr >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# Every file of the installation, and nothing else. The renderer and the
# PDF and HTML forms come with the renderer's build.
expected="bin/qlm
bin/qlmbook
bin/qlmidx
share/doc/qlm/examples/example.qlm
share/doc/qlm/examples/utf8-example.qlm
share/doc/qlm/index.txt
share/doc/qlm/manual.txt
share/doc/qlm/utf8-example.txt
share/man/man1/qlm.1
share/man/man1/qlmbook.1
share/man/man1/qlmidx.1
share/man/man1/qlmrender.1
share/qlm/editors/README.md
share/qlm/editors/textmate/package.json
share/qlm/editors/textmate/qlm.tmLanguage.json
share/qlm/editors/vim/ftdetect/qlm.vim
share/qlm/editors/vim/syntax/qlm.vim"
if [ "$rendered" = 1 ]; then
  expected="$expected
bin/qlmrender"
  for doc in manual index utf8-example; do
    expected="$expected
share/doc/qlm/$doc.pdf
share/doc/qlm/$doc.html"
  done
fi
[ -z "$(find "$work/dest" -mindepth 1 -maxdepth 1 ! -name usr)" ] ||
  fail "files were installed outside the prefix /usr"
installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
expected=$(printf '%s\n' "$expected" | LC_ALL=C sort)
[ "$installed" = "$expected" ] || {
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$installed") >&2 || true
  fail "the installed files differ from the list (< expected, > installed)"
}

for file in bin/qlm bin/qlmidx bin/qlmbook; do
  [ -x "$prefix/$file" ] || fail "$file is not executable"
done
for page in qlm.1 qlmidx.1 qlmrender.1 qlmbook.1; do
  cmp -s "$source/docs/$page" "$prefix/share/man/man1/$page" || fail "share/man/man1/$page differs"
done
for example in examples/example.qlm docs/utf8-example.qlm; do
  cmp -s "$source/$example" "$prefix/share/doc/qlm/examples/$(basename "$example")" ||
    fail "the example $example differs"
done
for file in README.md vim/syntax/qlm.vim vim/ftdetect/qlm.vim textmate/qlm.tmLanguage.json \
            textmate/package.json; do
  cmp -s "$source/editors/$file" "$prefix/share/qlm/editors/$file" ||
    fail "share/qlm/editors/$file differs"
done
doc=$prefix/share/doc/qlm
grep -q 'qlm User Manual' "$doc/manual.txt" || fail "share/doc/qlm/manual.txt is not the manual"
[ "$(tr -cd '\f' <"$doc/manual.txt" | wc -c)" -gt 40 ] || fail "manual.txt has too few pages"
[ -s "$doc/index.txt" ] || fail "share/doc/qlm/index.txt is empty"
# The UTF-8 example is the one formatted with -u8: its centred Chinese title
# stands where the columns, not the bytes, put it.
cp "$source/docs/utf8-example.qlm" "$work/"
(cd "$work" && "$prefix/bin/qlm" -u8 utf8-example.qlm utf8-example.txt </dev/null >/dev/null) ||
  fail "installed qlm failed on the UTF-8 example"
cmp -s "$work/utf8-example.txt" "$doc/utf8-example.txt" ||
  fail "share/doc/qlm/utf8-example.txt is not the example formatted with -u8"
rm "$work/utf8-example.txt"
if [ "$rendered" = 1 ]; then
  for doc_name in manual index utf8-example; do
    [ "$(head -c 5 "$doc/$doc_name.pdf")" = "%PDF-" ] || fail "$doc_name.pdf is not a PDF file"
    grep -qi '<html' "$doc/$doc_name.html" || fail "$doc_name.html is not a web page"
  done
fi

cd "$work"
# qlm without arguments: banner, help text, summary; status 2, since such a
# command line cannot be used.
status=0
"$prefix/bin/qlm" </dev/null >qlm.out || status=$?
[ "$status" = 2 ] || fail "qlm without arguments exited with $status, expected 2"
[ "$(head -n 2 qlm.out)" = "QLM, Version 1.2
Syntax: qlm [-option]* infile1 [infileN]* outfile" ] || { cat qlm.out >&2; fail "qlm banner and help"; }
[ "$(tail -n 1 qlm.out)" = "  No Errors, No Warnings" ] || fail "qlm summary line"

# qlmidx -h: banner, help text; status 0.
"$prefix/bin/qlmidx" -h </dev/null >qlmidx.out || fail "qlmidx -h exited with $?"
[ "$(head -n 2 qlmidx.out)" = "QLMIDX, Version 1.2
Syntax: qlmidx" ] || { cat qlmidx.out >&2; fail "qlmidx banner and help"; }

# The installed formatter formats a document.
printf '.ce\nInstalled\n' >doc.qlm
"$prefix/bin/qlm" doc.qlm doc.txt </dev/null >doc.out || fail "installed qlm failed on a document"
grep -q 'Installed' doc.txt || fail "installed qlm wrote no text"

# The installed renderer shows it as plain text.
if [ "$rendered" = 1 ]; then
  "$prefix/bin/qlmrender" -T text doc.txt >doc.plain || fail "installed qlmrender failed"
  grep -q 'Installed' doc.plain || fail "installed qlmrender wrote no text"
fi

# The installed qlmbook finds the installed programs beside it: the
# document as one formatted file, and nothing else left in the folder.
mkdir book
printf '.ce\nA book\n.idx book\n' >book/book.qlm
(cd book && TMPDIR="$work/book" "$prefix/bin/qlmbook" -o book.txt book.qlm </dev/null 2>../book.err) ||
  { cat book.err >&2; fail "installed qlmbook failed"; }
[ "$(ls book)" = "book.qlm
book.txt" ] || fail "installed qlmbook left: $(ls book)"
grep -q 'A book' book/book.txt || fail "installed qlmbook wrote no document"

echo "install: every listed file installed under DESTDIR and /usr, and nothing else"
