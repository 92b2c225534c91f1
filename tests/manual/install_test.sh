#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs:
# the four programs under bin/, every man page of docs/ under share/man/man1/,
# the formatted manual and index (and their PDF and HTML forms when the
# renderer is built) and the examples under share/doc/qlm/, the editor files
# under share/qlm/editors/.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR RENDERER_BUILT(0|1)
set -euo pipefail

cmake=$1
build=$(realpath "$2")
source=$(realpath "$3")
rendered=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

for file in bin/qlm bin/qlmidx bin/qlmrender bin/qlmbook; do
  [ -x "$prefix/$file" ] || fail "$file was not installed"
done
for source_page in "$source"/docs/*.1; do
  page=$(basename "$source_page")
  cmp -s "$source_page" "$prefix/share/man/man1/$page" ||
    fail "share/man/man1/$page was not installed"
done
doc=$prefix/share/doc/qlm
for file in manual.txt index.txt; do
  [ -s "$doc/$file" ] || fail "share/doc/qlm/$file was not installed"
done
grep -q 'qlm User Manual' "$doc/manual.txt" || fail "share/doc/qlm/manual.txt is not the manual"
[ "$(tr -cd '\f' <"$doc/manual.txt" | wc -c)" -gt 40 ] || fail "manual.txt has too few pages"
if [ "$rendered" = 1 ]; then
  for file in manual.pdf manual.html index.pdf index.html; do
    [ -s "$doc/$file" ] || fail "share/doc/qlm/$file was not installed"
  done
fi
for example in "$source"/examples/* "$source"/docs/*-example.qlm; do
  cmp -s "$example" "$doc/examples/$(basename "$example")" ||
    fail "the example $(basename "$example") was not installed"
done
for file in vim/syntax/qlm.vim vim/ftdetect/qlm.vim textmate/qlm.tmLanguage.json \
            textmate/package.json; do
  cmp -s "$source/editors/$file" "$prefix/share/qlm/editors/$file" ||
    fail "share/qlm/editors/$file was not installed"
done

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
"$prefix/bin/qlmrender" -T text doc.txt >doc.plain || fail "installed qlmrender failed"
grep -q 'Installed' doc.plain || fail "installed qlmrender wrote no text"

# The installed qlmbook finds the installed programs beside it: the
# document as one formatted file, and nothing else left in the folder.
mkdir book
printf '.ce\nA book\n.idx book\n' >book/book.qlm
(cd book && TMPDIR="$work/book" "$prefix/bin/qlmbook" -o book.txt book.qlm </dev/null 2>../book.err) ||
  { cat book.err >&2; fail "installed qlmbook failed"; }
[ "$(ls book)" = "book.qlm
book.txt" ] || fail "installed qlmbook left: $(ls book)"
grep -q 'A book' book/book.txt || fail "installed qlmbook wrote no document"

echo "install: programs, man pages, manual, examples and editor files installed"
