#!/usr/bin/env bash
# Formats the shipped example (examples/example.qlm) and checks what its text
# says of itself: the run reports nothing; the text after .ap and a command
# starts at the margin; each numbered paragraph follows an empty line and
# starts five columns in; the no-fill block keeps its two lines together and
# the second one's two leading blanks.
# Usage: example_test.sh QLM SOURCE_DIR
set -euo pipefail
qlm=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$source/examples/example.qlm" .
"$qlm" example.qlm example.txt </dev/null >run.log 2>&1 || { cat run.log >&2; fail "qlm failed"; }
[ "$(tail -n 1 run.log)" = "  No Errors, No Warnings" ] || { cat run.log >&2; fail "the run reported"; }
# Overstrikes resolved (a character and a backspace taken away, innermost
# first), line ends made LF.
mapfile -t lines < <(sed -e 's/\r$//' -e ':a' -e 's/[^\x08]\x08//' -e 'ta' example.txt)

# line_of PATTERN: the index of the first line that matches it.
line_of() {
  local i
  for ((i = 0; i < ${#lines[@]}; i++)); do
    [[ ${lines[i]} =~ $1 ]] && { echo "$i"; return; }
  done
  fail "no line matches '$1'"
}
first=$(line_of '^ {11}This +text +is +filled')
[ -z "${lines[first - 1]}" ] || fail "the first text does not follow the empty line of .sp"
for number in 1 2; do
  at=$(line_of "^ *Paragraph +$number ")
  [[ ${lines[at]} =~ ^\ {16}Paragraph ]] || fail "paragraph $number does not start in column 17"
  [ -z "${lines[at - 1]}" ] || fail "paragraph $number does not follow an empty line"
done
block=$(line_of '^ *This block keeps its lines$')
[ "${lines[block]}" = "               This block keeps its lines" ] || fail "the block's first line moved"
[ "${lines[block + 1]}" = "                 exactly as they were typed." ] ||
  fail "the block's second line is not right below the first with its two blanks"
echo "example: clean run, paragraphs and the no-fill block as its text says"
