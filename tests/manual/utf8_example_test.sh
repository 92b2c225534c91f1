#!/usr/bin/env bash
# Formats the UTF-8 example document (docs/utf8-example.qlm) with -u8, as
# "make demo" does: the run must report nothing, and every justified line of
# its paragraphs must end in column 70, the right margin, counted in
# characters (the paragraphs hold no wide or zero-width characters).
# Usage: utf8_example_test.sh QLM DOCS_DIR
set -euo pipefail
qlm=$(realpath "$1")
docs=$(realpath "$2")
locale=$(locale -a 2>/dev/null | grep -i -m1 -E '^(C|en_US)\.utf-?8$' || true)
[ -n "$locale" ] || { echo "no UTF-8 locale"; exit 77; }
export LC_ALL=$locale
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$docs/utf8-example.qlm" .
"$qlm" -u8 utf8-example.qlm out.txt </dev/null >run.log 2>&1 || { cat run.log; exit 1; }
[ "$(tail -n 1 run.log)" = "  No Errors, No Warnings" ] || { cat run.log; exit 1; }
# Overstrikes resolved (a character and a backspace taken away, innermost
# first, which keeps one character per column), line ends made LF.
mapfile -t lines < <(sed -e 's/\r$//' -e ':a' -e 's/[^\x08]\x08//' -e 'ta' out.txt)
# A justified line is a paragraph line (text from column 12) followed by
# another one.
justified=0
for ((i = 0; i + 1 < ${#lines[@]}; i++)); do
  this=${lines[i]} next=${lines[i + 1]}
  [[ $this =~ ^\ {11}[^\ ] && $next =~ ^\ {11}[^\ ] ]] || continue
  if [ "${#this}" -ne 70 ]; then
    echo "not at the right margin (${#this} characters): $this"
    exit 1
  fi
  justified=$((justified + 1))
done
[ "$justified" -ge 8 ] || { echo "only $justified justified lines"; exit 1; }
echo ok
