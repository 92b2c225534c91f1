#!/usr/bin/env bash
# Limits of the formatter on inputs too large to keep as case files: they are
# generated into a fresh temporary directory, the formatter runs there under
# a time limit, and its standard output, exit status and output file are
# compared byte for byte with what the rules give.
#
#   limits_test.sh QLM CASE
#
# CASE is one of the functions below.
set -euo pipefail

qlm=$(realpath "$1")
case_name=$2
work_prefix=qlm-limits
# shellcheck source=script_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/script_support.sh"

# run STATUS ARGUMENTS...: runs the formatter (60 seconds at most) with
# standard input at its end; standard output goes to the file "stdout".
run() {
  local want=$1
  shift
  run_program "$want" "$qlm" "$@"
}

# The line number stops at 32767: every line read after that is reported,
# with the context of line 32767, and still processed.
lines_past_32767() {
  {
    printf '.np\n.nf\n.lm 1\n'
    for ((i = 4; i <= 32769; i++)); do printf '.#\n'; done
    printf 'last\n'
  } >many.txt
  run 1 many.txt out.txt
  {
    printf 'QLM, Version 1.2\n  Output file: out.txt\n'
    for i in 1 2 3; do
      printf 'Error   : 4.2.I. Internal error in Variable.Increment_Line_Number(many.txt: 32767)\n'
    done
    printf '   3 Error(s), No Warnings\n'
  } >expected.stdout
  printf 'last\r\n' >expected.txt
  same expected.stdout stdout
  same expected.txt out.txt
}

# A line of 4,000,100 characters is read in pieces of 400, each a line of its
# own: 10,000 full pieces and one of 100.
line_of_megabytes() {
  {
    printf '.np\n.nf\n.lm 1\n'
    head -c 4000100 /dev/zero | tr '\0' 'a'
    printf '\nend\n'
  } >long.txt
  run 0 long.txt out.txt
  printf 'QLM, Version 1.2\n  Output file: out.txt\n  No Errors, No Warnings\n' >expected.stdout
  local piece
  piece=$(head -c 400 /dev/zero | tr '\0' 'a')
  {
    for ((i = 0; i < 10000; i++)); do printf '%s\r\n' "$piece"; done
    printf '%s\r\nend\r\n' "${piece:0:100}"
  } >expected.txt
  same expected.stdout stdout
  same expected.txt out.txt
}

# 100,000 macros and 100,000 variables, in files of at most 30,000 lines;
# the first and the last of each are used afterwards.
many_macros_and_variables() {
  local files=()
  for ((f = 0; f < 10; f++)); do
    for ((i = f * 10000; i < (f + 1) * 10000; i++)); do
      printf '.de m%d\nmacro %d\n.en\n' "$i" "$i"
    done >"macros$f.txt"
    files+=("macros$f.txt")
  done
  for ((f = 0; f < 4; f++)); do
    for ((i = f * 25000; i < (f + 1) * 25000; i++)); do
      printf '.set v%d value %d\n' "$i" "$i"
    done >"variables$f.txt"
    files+=("variables$f.txt")
  done
  printf '.np\n.nf\n.lm 1\n.m0\n.m99999\n@v0, @v99999\n' >use.txt
  run 0 "${files[@]}" use.txt out.txt
  printf 'QLM, Version 1.2\n  Output file: out.txt\n  No Errors, No Warnings\n' >expected.stdout
  printf 'macro 0\r\nmacro 99999\r\nvalue 0, value 99999\r\n' >expected.txt
  same expected.stdout stdout
  same expected.txt out.txt
}

# 40,000 errors are all reported; the count in the summary stops at 32767.
error_count_stops() {
  for name in a b; do
    for ((i = 0; i < 20000; i++)); do printf '.zz\n'; done >"$name.txt"
  done
  run 1 a.txt b.txt out.txt
  {
    printf 'QLM, Version 1.2\n  Output file: out.txt\n'
    for name in a b; do
      for ((i = 1; i <= 20000; i++)); do
        printf 'Error   : 4.1.V. Unknown command(%s.txt: %d)\n' "$name" "$i"
      done
    done
    printf '   32767 Error(s), No Warnings\n'
  } >expected.stdout
  same expected.stdout stdout
  [ -f out.txt ] && [ ! -s out.txt ] || fail "out.txt is not an empty file"
}

case "$case_name" in
  lines_past_32767 | line_of_megabytes | many_macros_and_variables | error_count_stops)
    "$case_name"
    ;;
  *)
    fail "no such case"
    ;;
esac
echo "PASS $case_name"
