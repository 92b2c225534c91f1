#!/usr/bin/env bash
# Documents written by someone else, and runs that end early: what a run may
# touch, what an interrupted run leaves, and limits that end runaway
# documents. Each case works in a fresh temporary directory; links planted
# there point only at files inside it, and FIFOs stand in for devices.
#
#   untrusted_test.sh QLM QLMIDX CASE
set -euo pipefail

qlm=$(realpath "$1")
qlmidx=$(realpath "$2")
case_name=$3
work_prefix=qlm-untrusted
# shellcheck source=script_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/script_support.sh"

# run STATUS PROGRAM ARGUMENTS...: 60 seconds at most, standard input at its
# end, standard output to the file "stdout".
run() { run_program "$@"; }

# No private file of a run is left in the folder.
no_private_files() {
  local left
  left=$(find . -maxdepth 1 -name '.qlm-*' | head -1)
  [ -z "$left" ] || fail "private file left behind: $left"
}

summary() { printf 'QLM, Version 1.2\n  Output file: %s\n  No Errors, No Warnings\n' "$1"; }

# Links at every fixed name, pointing at files of the folder: the targets
# stay as they were, each link is replaced by the file the run writes.
planted_links() {
  mkdir targets
  local names=(cnt0.cnt cnt1.cnt cnt2.cnt cnt3.cnt cnt4.cnt cnt5.cnt qlm.idx qlm.err qlm.map)
  for name in "${names[@]}" qlmidx.tmp qlmidx.qlm; do
    printf 'precious %s\n' "$name" >"targets/$name"
    ln -s "targets/$name" "$name"
  done
  {
    printf '.nf\n.lm 1\nText\n'
    for table in 0 1 2 3 4 5; do printf '.contsel %d\n.cl Entry %d\n' "$table" "$table"; done
    printf '.index alpha\n.zz\n'
  } >doc.qlm
  run 1 "$qlm" -el -pm doc.qlm out.txt
  for name in "${names[@]}"; do
    [ -f "$name" ] && [ ! -L "$name" ] || fail "$name is not a file of its own"
  done
  printf 'Error   : 4.1.V. Unknown command(doc.qlm: 17)\r\n' >expected.err
  same expected.err qlm.err
  printf ' 0\r\nEntry 3\r\n1\r\n' >expected.cnt
  same expected.cnt cnt3.cnt
  run 0 "$qlmidx"
  [ -f qlmidx.qlm ] && [ ! -L qlmidx.qlm ] || fail "qlmidx.qlm is not a file of its own"
  # The work file has a private name: the planted link is not even looked at.
  [ -L qlmidx.tmp ] || fail "the link at the work file name went"
  for name in "${names[@]}" qlmidx.tmp qlmidx.qlm; do
    printf 'precious %s\n' "$name" >expected.target
    same expected.target "targets/$name"
  done
  no_private_files
}

# A dangling link named as the output is an existing file: asked about; "n"
# leaves it, "y" replaces the link itself and creates nothing at its target.
dangling_output() {
  ln -s missing/target out.txt
  printf '.np\n.nf\n.lm 1\nText\n' >doc.qlm
  local status=0
  printf 'n\n' | timeout 60 "$qlm" doc.qlm out.txt >stdout || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status after n"
  printf 'QLM, Version 1.2\n  Output File out.txt Exists\n  Erase it and proceed (Y/N)? ' >expected
  printf 'Error   : 4.1.W. User Abort(QLM: 0)\n   1 Error(s), No Warnings\n' >>expected
  same expected stdout
  [ -L out.txt ] || fail "the link went after n"
  status=0
  printf 'y\n' | timeout 60 "$qlm" doc.qlm out.txt >stdout || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after y"
  printf 'QLM, Version 1.2\n  Output File out.txt Exists\n  Erase it and proceed (Y/N)? ' >expected
  printf '  Output file: out.txt\n  No Errors, No Warnings\n' >>expected
  same expected stdout
  [ ! -L out.txt ] || fail "the link is still there"
  printf 'Text\r\n' >expected.txt
  same expected.txt out.txt
  [ ! -e missing ] || fail "the link was followed"
  no_private_files
}

# Two runs at once in one folder, each with contents tables and index
# entries, many times over: each result is what the run gives alone.
two_runs_at_once() {
  for name in a b; do
    {
      printf '.np\n.nf\n.lm 1\n'
      for ((i = 0; i < 3000; i++)); do printf '.cl Entry %s %d\n.index %s%d\n' "$name" "$i" "$name" "$i"; done
      printf '.pc\n'
    } >"$name.qlm"
    run 0 "$qlm" "$name.qlm" "alone-$name.txt"
    mv qlm.idx "alone-$name.idx"
  done
  for ((round = 0; round < 10; round++)); do
    rm -f a.txt b.txt
    timeout 60 "$qlm" a.qlm a.txt </dev/null >a.stdout &
    local first=$!
    timeout 60 "$qlm" b.qlm b.txt </dev/null >b.stdout &
    wait "$first" || fail "run a failed in round $round"
    wait $! || fail "run b failed in round $round"
    same alone-a.txt a.txt
    same alone-b.txt b.txt
    cmp -s alone-a.idx qlm.idx || cmp -s alone-b.idx qlm.idx || fail "qlm.idx is a mixture"
    [ ! -e cnt0.cnt ] || fail "a printed table is left"
  done
  no_private_files
}

# interrupted SIGNAL STATUS: the run waits on a FIFO source after writing
# part of its document, a table and an index entry; the signal ends it with
# the status, "Interrupted" last on the console, every old file as it was
# and no private file left.
interrupted() {
  local signal=$1 want=$2
  printf 'old document\n' >out.txt
  printf 'old index\n' >qlm.idx
  printf 'old table\n' >cnt0.cnt
  printf '.np\n.nf\n.lm 1\n.cl Chapter\n.index entry\nbefore the wait\n.so pipe\nafter\n' >doc.qlm
  mkfifo pipe
  # The writer holds the FIFO open without ending it until told to go.
  sleep 60 >pipe &
  local writer=$!
  # Job control on: a background job keeps the default interrupt action.
  set -m
  printf 'y\n' | "$qlm" -el doc.qlm out.txt >stdout &
  local run_job=$!
  set +m
  # Wait until the run has its private files, then interrupt it.
  for ((i = 0; i < 600; i++)); do
    [ "$(find . -maxdepth 1 -name '.qlm-*' | wc -l)" -ge 4 ] && break
    sleep 0.1
  done
  kill "-$signal" "$run_job"
  local status=0
  wait "$run_job" || status=$?
  kill "$writer" 2>/dev/null || true
  [ "$status" -eq "$want" ] || fail "exit status $status, expected $want"
  [ "$(tail -n 1 stdout)" = "Interrupted" ] || fail "no Interrupted at the end of the console"
  printf 'old document\n' >expected
  same expected out.txt
  printf 'old index\n' >expected
  same expected qlm.idx
  printf 'old table\n' >expected
  same expected cnt0.cnt
  [ ! -e qlm.err ] || fail "the error log appeared"
  no_private_files
}

# A console pipe closed early is no reason to stop: the document is written
# whole, and the status is that of the errors reported.
console_pipe_closed() {
  {
    printf '.np\n.nf\n.lm 1\n'
    for ((i = 0; i < 20000; i++)); do printf '.zz\n'; done
    printf 'last\n'
  } >doc.qlm
  local status
  set +o pipefail
  timeout 60 "$qlm" doc.qlm out.txt </dev/null | head -n 3 >stdout
  status=${PIPESTATUS[0]}
  set -o pipefail
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
  printf 'QLM, Version 1.2\n  Output file: out.txt\nError   : 4.1.V. Unknown command(doc.qlm: 4)\n' >expected
  same expected stdout
  printf 'last\r\n' >expected.txt
  same expected.txt out.txt
}

# The document on standard output, into a pipe closed early: the run ends
# quietly (no message; the console is standard error) with status 1.
document_pipe_closed() {
  {
    printf '.np\n.nf\n.lm 1\n'
    for ((i = 10000; i < 60000; i++)); do printf 'line %d\n' "$i"; done
  } >doc.qlm
  local status
  set +o pipefail
  timeout 60 "$qlm" doc.qlm /dev/stdout </dev/null 2>stderr | head -c 10 >stdout
  status=${PIPESTATUS[0]}
  set -o pipefail
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
  printf 'line 10000' >expected
  same expected stdout
  printf 'QLM, Version 1.2\n  Output file: /dev/stdout\n  No Errors, No Warnings\n' >expected
  same expected stderr
}

# Closed standard descriptors: console text never lands in a file of the run.
closed_descriptors() {
  printf '.np\n.nf\n.lm 1\n.zz\nText\n' >doc.qlm
  local status=0
  timeout 60 "$qlm" -el doc.qlm out.txt <&- >&- 2>&- || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
  printf 'Text\r\n' >expected.txt
  same expected.txt out.txt
  printf 'Error   : 4.1.V. Unknown command(doc.qlm: 4)\r\n' >expected.err
  same expected.err qlm.err
  no_private_files
}

# A write refused by the file size limit (1024 bytes): the file keeps what
# reached it, the failure is named once, the run ends after the summary.
size_limit() {
  {
    printf '.np\n.nf\n.lm 1\n'
    for ((i = 100; i < 300; i++)); do printf 'line %d\n' "$i"; done
  } >doc.qlm
  local status=0
  (ulimit -f 1 && exec timeout 60 "$qlm" doc.qlm out.txt </dev/null >stdout) || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
  printf 'QLM, Version 1.2\n  Output file: out.txt\n' >expected
  printf 'Error   : 4.4.A. Cannot write file: out.txt (File too large)(doc.qlm: 203)\n' >>expected
  printf '   1 Error(s), No Warnings\n' >>expected
  same expected stdout
  # Every line is "line NNN" CR LF, 10 bytes: 102 lines and 4 bytes fit.
  for ((i = 100; i < 300; i++)); do printf 'line %d\r\n' "$i"; done >whole.txt
  head -c 1024 whole.txt >expected.txt
  same expected.txt out.txt
  no_private_files
}

# The error log meets the size limit (64 KiB) in the middle of the run: it
# keeps its first 65,536 bytes, the failure is named on the console, and the
# report being written then and all later ones go to the console. A log
# line for line N is 45 bytes plus the digits of N: lines 1 to 2697 take
# 131,046 bytes, and line 2698 fills the second 64 KiB block, whose write
# fails.
log_fails_mid_run() {
  for ((i = 1; i <= 3000; i++)); do printf '.zz\n'; done >doc.qlm
  local status=0
  (ulimit -f 64 && exec timeout 60 "$qlm" -el doc.qlm out.txt </dev/null >stdout) || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
  {
    printf 'QLM, Version 1.2\n  Output file: out.txt\n'
    printf 'Error   : 4.4.A. Cannot write file: qlm.err (File too large)(doc.qlm: 2698)\n'
    for ((i = 2698; i <= 3000; i++)); do printf 'Error   : 4.1.V. Unknown command(doc.qlm: %d)\n' "$i"; done
    printf '   3001 Error(s), No Warnings\n'
  } >expected
  same expected stdout
  for ((i = 1; i <= 3000; i++)); do printf 'Error   : 4.1.V. Unknown command(doc.qlm: %d)\r\n' "$i"; done >whole.err
  head -c 65536 whole.err >expected.err
  same expected.err qlm.err
  no_private_files
}

# A file that includes itself twice: 100,000 includes are made, the rest
# fail, and the run ends. Every activation tries two includes: of the
# 200,002 tries, 100,000 succeed.
include_bomb() {
  printf '.so a.qlm\n.so a.qlm\n' >a.qlm
  run 1 "$qlm" a.qlm out.txt
  {
    printf 'QLM, Version 1.2\n  Output file: out.txt\n'
    for ((i = 0; i < 100002; i++)); do printf 'Error   : 4.1.F. Error in include file: a.qlm(a.qlm: 0)\n'; done
    printf '   32767 Error(s), No Warnings\n'
  } >expected
  same expected stdout
  [ ! -s out.txt ] || fail "out.txt is not empty"
}

# A macro named like the include command that includes a one-line file and
# calls itself: after the last include that may be made it reads no source
# line, and the 1000th call in a row is refused.
macro_bomb() {
  printf 'one\n' >one.qlm
  printf '.np\n.nf\n.lm 1\n.de so\n.include one.qlm\n.so\n.en\n.so\n' >doc.qlm
  run 1 "$qlm" doc.qlm out.txt
  {
    printf 'QLM, Version 1.2\n  Output file: out.txt\n'
    for ((i = 0; i < 999; i++)); do printf 'Error   : 4.1.F. Error in include file: one.qlm(one.qlm: 0)\n'; done
    printf 'Error   : 4.2.Z. Internal error in Word_Processor.Process_File -- endless macro expansion(doc.qlm: 8)\n'
    printf '   1000 Error(s), No Warnings\n'
  } >expected
  same expected stdout
  for ((i = 0; i < 100000; i++)); do printf 'one\r\n'; done >expected.txt
  same expected.txt out.txt
}

# Sources: a FIFO is read to its end; a directory is no source.
# A response file must be a regular file. (A character device other than a
# terminal is refused too; the unit tests show it without a real device.)
source_kinds() {
  mkfifo pipe
  printf '.np\n.nf\n.lm 1\nfrom the pipe\n' >pipe &
  run 0 "$qlm" pipe out.txt
  wait $!
  printf 'from the pipe\r\n' >expected.txt
  same expected.txt out.txt
  mkdir folder
  printf '.np\n.nf\n.lm 1\nText\n' >doc.qlm
  run 1 "$qlm" folder doc.qlm out2.txt
  {
    printf 'QLM, Version 1.2\n  Output file: out2.txt\n'
    printf 'Error   : 4.1.R. Error in processing source file(folder: 0)\n'
    printf '   1 Error(s), No Warnings\n'
  } >expected
  same expected stdout
  # Nobody writes the FIFO: the run must not wait for a writer.
  mkfifo list
  run 1 "$qlm" @list out3.txt
  printf 'QLM, Version 1.2\nError   : 4.1.D. Unexpected fatal error(QLM: 0)\n   1 Error(s), No Warnings\n' >expected
  same expected stdout
  [ ! -e out3.txt ] || fail "out3.txt was written"
}

# At most 1,000,000 names in the file list: response files that name many
# options reach it exactly, one more name ends the run with an error that
# names the limit.
many_names() {
  printf '.np\n.nf\n.lm 1\nText\n' >doc.qlm
  awk 'BEGIN { for (i = 0; i < 999999; i++) print "-db"; print "doc.qlm" }' >list
  run 0 "$qlm" @list out.txt
  summary out.txt >expected
  same expected stdout
  printf 'doc.qlm\n' >>list
  run 1 "$qlm" @list out2.txt 2>stderr
  printf 'QLM, Version 1.2\nError   : 4.1.D. Unexpected fatal error(QLM: 0)\n   1 Error(s), No Warnings\n' >expected
  same expected stdout
  printf 'qlm: error: the run stopped: more than 1000000 names in the file list (4.1.D)\n' >expected
  same expected stderr
}

# A run that ends early (the document meets the size limit, 64 KiB, in the
# middle) replaces no old file: the document, qlm.idx and the contents table
# stay as they were, and each one kept is named. Without old files, what was
# written is installed. Every text line is "line NNNNN" CR LF, 12 bytes; an
# index entry and a contents line come before each line whose number ends in
# 000. The first 64 KiB block is written, the second one fails: its last
# byte is in "line 20922", which is source line 3 + 10923 + 2 * 11 = 10948.
failed_run_keeps_old_files() {
  {
    printf '.np\n.nf\n.lm 1\n'
    for ((i = 10000; i < 30000; i++)); do
      ((i % 1000 != 0)) || printf '.index entry %d\n.cl Chapter %d\n' "$i" "$i"
      printf 'line %d\n' "$i"
    done
  } >doc.qlm
  run 0 "$qlm" doc.qlm out.txt
  chmod 600 out.txt
  for name in out.txt qlm.idx cnt0.cnt; do cp "$name" "old-$name"; done
  local status=0
  (ulimit -f 64 && exec timeout 60 "$qlm" -ow doc.qlm out.txt </dev/null >stdout) || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
  {
    printf 'QLM, Version 1.2\n  Output file: out.txt\n'
    printf 'Error   : 4.4.A. Cannot write file: out.txt (File too large)(doc.qlm: 10948)\n'
    printf '  Old file kept: out.txt\n  Old file kept: qlm.idx\n  Old file kept: cnt0.cnt\n'
    printf '   1 Error(s), No Warnings\n'
  } >expected
  same expected stdout
  for name in out.txt qlm.idx cnt0.cnt; do same "old-$name" "$name"; done
  [ "$(stat -c %a out.txt)" = 600 ] || fail "the kept document changed its mode"
  # Without old files the cut run installs what it wrote.
  rm out.txt qlm.idx cnt0.cnt
  status=0
  (ulimit -f 64 && exec timeout 60 "$qlm" doc.qlm out.txt </dev/null >stdout) || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
  head -n 2 expected >expected.new
  sed -n 3p expected >>expected.new
  printf '   1 Error(s), No Warnings\n' >>expected.new
  same expected.new stdout
  head -c 65536 old-out.txt >expected.txt
  same expected.txt out.txt
  # Entries 10000 to 20000 were made before the run ended: 11 of the 20.
  head -n 13 old-qlm.idx >expected.idx
  same expected.idx qlm.idx
  [ -s cnt0.cnt ] || fail "the contents table written was not installed"
  no_private_files
}

# Root answers "y" while the output name was changed into a link to a
# device (a FIFO stands in for it): the run refuses the output with 4.1.A,
# nothing reaches the device, the link and the old file stay.
changed_while_asked() {
  printf '.np\n.nf\n.lm 1\nText\n' >doc.qlm
  printf 'old\n' >out.txt
  mkfifo answer device
  cat device >from_device &
  local reader=$!
  timeout 60 "$qlm" doc.qlm out.txt <answer >stdout &
  local run_job=$!
  exec 3>answer
  for ((i = 0; i < 600; i++)); do
    grep -q 'proceed' stdout && break
    sleep 0.1
  done
  mv out.txt old.txt
  ln -s device out.txt
  printf 'y\n' >&3
  exec 3>&-
  local status=0
  wait "$run_job" || status=$?
  # Let the reader end where nothing was written (opened for reading and
  # writing, the FIFO never waits for a partner).
  exec 4<>device
  exec 4>&-
  wait "$reader" || true
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
  {
    printf 'QLM, Version 1.2\n  Output File out.txt Exists\n  Erase it and proceed (Y/N)? '
    printf 'Error   : 4.1.A. Cannot create output file(QLM: 0)\n   1 Error(s), No Warnings\n'
  } >expected
  same expected stdout
  [ ! -s from_device ] || fail "the document went into the device"
  [ -L out.txt ] || fail "the link went"
  printf 'old\n' >expected
  same expected old.txt
  no_private_files
}

# Fixed names and folders that take no file are named with 4.4.A or 4.1.A
# and the reason: a FIFO or a folder at qlm.err, a folder at cnt0.cnt (once,
# though two lines go to it), an output in a folder that does not exist, or
# (not as root) in one without write permission.
unusable_fixed_names() {
  printf '.np\n.nf\n.lm 1\nText\n' >doc.qlm
  printf 'Text\r\n' >expected.txt
  mkfifo qlm.err
  for output in out1.txt out2.txt; do
    run 1 "$qlm" -el doc.qlm "$output"
    {
      printf 'QLM, Version 1.2\n'
      printf 'Error   : 4.4.A. Cannot write file: qlm.err (not a regular file)(QLM: 0)\n'
      printf '  Output file: %s\n   1 Error(s), No Warnings\n' "$output"
    } >expected
    same expected stdout
    same expected.txt "$output"
    if [ -p qlm.err ]; then
      rm qlm.err
      mkdir qlm.err
    fi
  done
  [ -d qlm.err ] || fail "the folder at qlm.err went"
  mkdir cnt0.cnt
  printf '.np\n.nf\n.lm 1\n.cl One\n.cl Two\nText\n' >cnt.qlm
  run 1 "$qlm" cnt.qlm out3.txt
  {
    printf 'QLM, Version 1.2\n  Output file: out3.txt\n'
    printf 'Error   : 4.4.A. Cannot write file: cnt0.cnt (not a regular file)(cnt.qlm: 4)\n'
    printf '   1 Error(s), No Warnings\n'
  } >expected
  same expected stdout
  same expected.txt out3.txt
  run 1 "$qlm" doc.qlm missing/out.txt 2>stderr
  {
    printf 'QLM, Version 1.2\n'
    printf 'Error   : 4.1.A. Cannot create output file(QLM: 0)\n'
    printf '   1 Error(s), No Warnings\n'
  } >expected
  same expected stdout
  printf 'qlm: error: cannot create output file "missing/out.txt": No such file or directory (4.1.A); check that its folder exists and can be written\n' >expected
  same expected stderr
  if [ "$(id -u)" -ne 0 ]; then
    mkdir closed
    chmod 555 closed
    run 1 "$qlm" doc.qlm closed/out.txt 2>stderr
    {
      printf 'QLM, Version 1.2\n'
      printf 'Error   : 4.1.A. Cannot create output file(QLM: 0)\n'
      printf '   1 Error(s), No Warnings\n'
    } >expected
    same expected stdout
    printf 'qlm: error: cannot create output file "closed/out.txt": Permission denied (4.1.A); check that its folder exists and can be written\n' >expected
    same expected stderr
    chmod 755 closed
  else
    echo "as root every folder takes files: the write-permission part is skipped"
  fi
  no_private_files
}

# An index entry file line without an end is not read whole: the run fails
# once the line is longer than any the formatter writes.
endless_index_line() {
  { printf ' 79\r\n 54\r\n'; head -c 50000000 /dev/zero | tr '\0' 'a'; } >qlm.idx
  run 1 "$qlmidx"
  printf 'QLMIDX, Version 1.2\nError   : 4.2.Y. Internal error in QLMIDX(QLMIDX: 0)\n   1 Error(s), No Warnings\n' >expected
  same expected stdout
  [ -e qlm.idx ] || fail "qlm.idx went"
  no_private_files
}

case "$case_name" in
  planted_links | dangling_output | two_runs_at_once | console_pipe_closed | document_pipe_closed | \
    closed_descriptors | size_limit | log_fails_mid_run | include_bomb | macro_bomb | source_kinds | many_names | \
    endless_index_line | failed_run_keeps_old_files | changed_while_asked | unusable_fixed_names)
    "$case_name"
    ;;
  interrupted_term) interrupted TERM 143 ;;
  interrupted_int) interrupted INT 130 ;;
  interrupted_hup) interrupted HUP 129 ;;
  *)
    fail "no such case"
    ;;
esac
echo "PASS $case_name"
