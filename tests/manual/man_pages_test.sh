#!/usr/bin/env bash
# Every man page in docs/ passes both man-page checkers without a message:
# mandoc -T lint and groff -man -ww -z. Each page has a date and a version
# in its .TH line and the sections a user looks for.
# Usage: man_pages_test.sh DOCS_DIR
set -euo pipefail
docs=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v mandoc >/dev/null || fail "mandoc is not installed (apt-get install mandoc)"
command -v groff >/dev/null || fail "groff is not installed (apt-get install groff)"

pages=("$docs"/*.1)
[ -e "${pages[0]}" ] || fail "no man pages in $docs"
for page in "${pages[@]}"; do
  name=$(basename "$page")
  out=$(mandoc -T lint -W style "$page" 2>&1) || true
  [ -z "$out" ] || fail "mandoc -T lint $name:
$out"
  out=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed on $name: $out"
  [ -z "$out" ] || fail "groff -man -ww -z $name:
$out"
  grep -Eq '^\.TH [A-Z]+ 1 [0-9]{4}-[0-9]{2}-[0-9]{2} "[a-z]+ [0-9.]+" ' "$page" ||
    fail "$name: .TH without a date and a version"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "SEE ALSO"; do
    grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}\$" "$page" || fail "$name has no section $section"
  done
done
for section in COMMANDS FILES SECURITY; do
  grep -q "^\.SH $section\$" "$docs/qlm.1" || fail "qlm.1 has no section $section"
done
echo "man pages: ${#pages[@]} pages clean under mandoc and groff"
