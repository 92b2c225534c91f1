#!/usr/bin/env bash
# Formats the user manual (docs/manual.qlm) and its index, as "make demo"
# does (the index with its pages merged and sorted by letters, -m -c) and
# also without options, and checks
# that
#   - the runs (qlm, qlmidx, qlm) report no error and no warning;
#   - every line of the contents table names a heading that is on the page
#     it gives;
#   - every index entry is on the page it gives (the first word of the entry
#     appears on that page).
# Usage: manual_test.sh QLM QLMIDX DOCS_DIR
set -euo pipefail

qlm=$(realpath "$1")
qlmidx=$(realpath "$2")
docs=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$docs/manual.qlm" "$docs/idxhead.qlm" .
cp -r "$docs/chapters" .

fail() { echo "FAIL: $*" >&2; exit 1; }

# run NAME COMMAND...: the run must succeed and end with the clean summary.
run() {
  local name=$1
  shift
  if ! "$@" </dev/null >"$name.log" 2>&1; then
    cat "$name.log" >&2
    fail "$name exited with status $?"
  fi
  [ "$(tail -n 1 "$name.log")" = "  No Errors, No Warnings" ] || {
    cat "$name.log" >&2
    fail "$name reported errors or warnings"
  }
}
run qlm-manual "$qlm" manual.qlm manual.txt
cp qlm.idx qlm.idx.kept
run qlmidx "$qlmidx"
run qlm-index "$qlm" idxhead.qlm qlmidx.qlm index.txt
[ ! -e qlm.idx ] || fail "qlmidx left qlm.idx behind"
mv qlm.idx.kept qlm.idx
run qlmidx-merged "$qlmidx" -m -c
run qlm-index-merged "$qlm" idxhead.qlm qlmidx.qlm index-merged.txt
[ ! -e qlm.idx ] || fail "qlmidx -m left qlm.idx behind"
ls cnt?.cnt >/dev/null 2>&1 && fail "a contents file was left behind"

# Plain text: CR removed, overstrikes resolved to the first character
# written in each column (the formatter writes a word, backspaces, then the
# overstrike).
plain() {
  awk '{
    gsub(/\r/, "")
    out = ""; pos = 0
    n = length($0)
    for (i = 1; i <= n; i++) {
      c = substr($0, i, 1)
      if (c == "\b") { if (pos > 0) pos--; continue }
      pos++
      if (pos > length(out)) out = out c
    }
    print out
  }' "$1"
}
plain manual.txt >manual.plain
plain index.txt >index.plain
plain index-merged.txt >index-merged.plain

# One file per page, named by the number in its footer ("Page N").
mkdir pages
awk 'BEGIN { RS = "\f" }
{
  n = split($0, lines, "\n"); number = ""
  for (i = n; i >= 1; i--) if (lines[i] ~ /[^ ]/) { number = lines[i]; break }
  sub(/^ *Page /, "", number); sub(/ *$/, "", number)
  if (number == "") number = "none" NR
  file = "pages/" number
  printf "%s", $0 > file
  close(file)
}' manual.plain
[ -f pages/1 ] && [ -f pages/ii ] || fail "no pages with the footers Page ii and Page 1"

# Contents lines: "N  Title ..... P" (chapters) and "N.M  Title ..... P".
grep -E '^ +[0-9]+(\.[0-9]+)?  .*[^ .] +\.{3,} [0-9]+$' manual.plain >contents.lines || true
entries=$(wc -l <contents.lines)
[ "$entries" -ge 50 ] || fail "only $entries contents lines found"
while IFS= read -r line; do
  page=${line##* }
  entry=$(sed -E 's/^ +//; s/ +\.{3,} [0-9]+$//; s/ +$//' <<<"$line")
  number=${entry%%  *}
  title=${entry#*  }
  [ -f "pages/$page" ] || fail "contents: no page $page for '$entry'"
  if [[ $number == *.* ]]; then
    grep -qF -- "$number  $title" "pages/$page" || fail "contents: '$entry' is not on page $page"
  else
    grep -qE -- "^ +Chapter $number *\$" "pages/$page" &&
      grep -qF -- "$title" "pages/$page" || fail "contents: chapter '$entry' is not on page $page"
  fi
done <contents.lines

# Index entries: two columns of 35 characters, at columns 12 and 56, read
# column by column. A merged entry lists its pages as "3, 5-7"; the list may
# go on onto continuation lines (four blanks or more at the left), every line
# but the last ending in "," (or ";" before a cross-reference). A sub-entry
# (two or four blanks at the left) is taken with its own text. Entries whose
# pages are all arabic are checked.
index_entries() {
  awk 'BEGIN { RS = "\f" }
  {
    n = split($0, lines, "\n")
    for (c = 0; c < 2; c++) {
      entry = ""
      for (i = 1; i <= n; i++) {
        part = substr(lines[i], c == 0 ? 12 : 56, 35)
        sub(/ +$/, "", part)
        if (entry ~ /[,;]$/ && part ~ /^    +[^ ]/) {
          sub(/^ +/, " ", part)
          entry = entry part
          continue
        }
        if (entry != "") print entry
        entry = part ~ /^[^ ]/ ? part : ""
        if (part ~ /^  ([  ])?[^ ]/) { entry = part; sub(/^ +/, "", entry) }
      }
      if (entry != "") print entry
    }
  }' "$1" | grep -E '^[^ ].* [0-9]+(-[0-9]+)?(, [0-9]+(-[0-9]+)?)*$' || true
}
# check_index ENTRIES PREFIX: every page an entry lists holds its first
# word (with a PREFIX, that of the plain index: of the last level of a text
# "main!sub", where "!!" is a literal "!", a cross-reference "|see ..." left
# out), and the commands are entries PREFIX NAME.
check_index() {
  local count
  count=$(wc -l <"$1")
  [ "$count" -ge 200 ] || fail "only $count index entries found in $1"
  local entry text list word part page
  while IFS= read -r entry; do
    list=$(sed -E 's/^.* ([0-9]+(-[0-9]+)?(, [0-9]+(-[0-9]+)?)*)$/\1/' <<<"$entry")
    text=${entry%"$list"}
    text=${text%"${text##*[! ]}"}
    word=$text
    if [ -n "$2" ]; then
      word=${word//!!/$'\x01'}
      word=${word##*!}
      word=${word//$'\x01'/!}
      word=${word%%|see *}
      word=${word# }
    fi
    word=${word%% *}
    for part in ${list//,/ }; do
      for page in $(seq "${part%-*}" "${part#*-}"); do
        [ -f "pages/$page" ] || fail "index: no page $page for '$text'"
        grep -qiF -- "$word" "pages/$page" || fail "index: '$text' ($word) is not on page $page"
      done
    done
  done <"$1"
  for name in spaceto indexlength nlfooter contsel ulmode; do
    grep -q "^$2$name " "$1" || fail "index: no entry for the command $name in $1"
  done
}
index_entries index.plain >index.entries
index_entries index-merged.plain >index-merged.entries
check_index index.entries 'commands!'
check_index index-merged.entries ''
count=$(wc -l <index.entries)
merged=$(wc -l <index-merged.entries)

# The pipeline forms give the same document: from standard input onto
# standard output, through pipes and into a file, with the console text on
# standard error.
cat manual.qlm | "$qlm" /dev/stdin /dev/stdout 2>piped.log | cat >piped.txt ||
  fail "the manual formatted in a pipeline exited with an error"
cmp -s piped.txt manual.txt || fail "the manual formatted in a pipeline differs from manual.txt"
[ "$(tail -n 1 piped.log)" = "  No Errors, No Warnings" ] || fail "no clean summary on standard error"
"$qlm" /dev/stdin /dev/stdout <manual.qlm >redirected.txt 2>/dev/null ||
  fail "the manual formatted onto redirected standard output exited with an error"
cmp -s redirected.txt manual.txt || fail "the manual formatted onto a file as standard output differs"

echo "manual: $entries contents lines, $count index entries and $merged merged ones checked"
