#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs:
# the programs under bin/, their man pages under share/man/man1/.
# Usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail

cmake=$1
build=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

for file in bin/qlm bin/qlmidx bin/qlmrender; do
  [ -x "$prefix/$file" ] || fail "$file was not installed"
done
for page in qlm.1 qlmidx.1 qlmrender.1; do
  [ -f "$prefix/share/man/man1/$page" ] || fail "share/man/man1/$page was not installed"
  grep -q '^\.TH ' "$prefix/share/man/man1/$page" || fail "$page is not a man page"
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

echo "install: programs and man pages installed and working"
