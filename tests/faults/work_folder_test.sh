#!/usr/bin/env bash
# The work folder of -wdDIR: every rule of the fixed names holds there too
# (links replaced, never followed), and runs with folders of their own do not
# meet.
#
#   work_folder_test.sh QLM QLMIDX CASE
set -euo pipefail

qlm=$(realpath "$1")
qlmidx=$(realpath "$2")
case_name=$3
work_prefix=qlm-work-folder
# shellcheck source=script_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/script_support.sh"

# No private file of a run is left in the folder.
no_private_files() {
  local left
  left=$(find "$1" -maxdepth 1 -name '.qlm-*' | head -1)
  [ -z "$left" ] || fail "private file left behind: $left"
}

# Links at every fixed name in the work folder, pointing at files outside
# it: the targets stay as they were, each link is replaced by the file the
# run writes, and the current directory gets none of them.
planted_links() {
  mkdir targets w
  local names=(cnt0.cnt cnt1.cnt cnt2.cnt cnt3.cnt cnt4.cnt cnt5.cnt qlm.idx qlm.err qlm.map cnt0.prv
    cnt1.prv)
  for name in "${names[@]}" qlmidx.tmp qlmidx.qlm; do
    printf 'precious %s\n' "$name" >"targets/$name"
    ln -s "../targets/$name" "w/$name"
  done
  {
    printf '.nf\n.lm 1\nText\n'
    for table in 0 1 2 3 4 5; do printf '.contsel %d\n.cl Entry %d\n' "$table" "$table"; done
    printf '.index alpha\n.zz\n'
  } >doc.qlm
  run_program 1 "$qlm" -wdw -el -pm doc.qlm out.txt
  for name in cnt0.cnt cnt1.cnt cnt2.cnt cnt3.cnt cnt4.cnt cnt5.cnt qlm.idx qlm.err qlm.map; do
    [ -f "w/$name" ] && [ ! -L "w/$name" ] || fail "w/$name is not a file of its own"
    [ ! -e "$name" ] || fail "$name was written in the current directory"
  done
  printf ' 0\r\nEntry 3\r\n1\r\n' >expected.cnt
  same expected.cnt w/cnt3.cnt
  # With -fc the collected tables replace the links at the previous-table
  # names; the link of a table at a previous-table name is printed as empty.
  printf '.nf\n.lm 1\n.contsel 1\n.pc\n.contsel 0\n.cl Front\nText\n' >front.qlm
  run_program 0 "$qlm" -wdw -fc front.qlm front.txt
  grep -q 'Warning : 4.3.E' stdout || fail "a link at cnt1.prv was read as a table"
  [ -f w/cnt0.prv ] && [ ! -L w/cnt0.prv ] || fail "w/cnt0.prv is not a file of its own"
  [ ! -e w/cnt1.prv ] && [ ! -L w/cnt1.prv ] || fail "the link at w/cnt1.prv was left"
  run_program 0 "$qlmidx" -wdw
  [ -f w/qlmidx.qlm ] && [ ! -L w/qlmidx.qlm ] || fail "w/qlmidx.qlm is not a file of its own"
  [ ! -e qlmidx.qlm ] || fail "qlmidx.qlm was written in the current directory"
  for name in "${names[@]}" qlmidx.tmp qlmidx.qlm; do
    printf 'precious %s\n' "$name" >expected.target
    same expected.target "targets/$name"
  done
  no_private_files w
  no_private_files .
}

# Two runs of one document in one folder at the same time, each with a work
# folder of its own: each folder holds exactly what a run alone leaves.
two_runs_at_once() {
  {
    printf '.np\n.nf\n.lm 1\n'
    for ((i = 0; i < 3000; i++)); do printf '.cl Entry %d\n.index e%d\n' "$i" "$i"; done
  } >doc.qlm
  mkdir alone
  run_program 0 "$qlm" -wdalone doc.qlm alone.txt
  for ((round = 0; round < 5; round++)); do
    rm -rf a b a.txt b.txt && mkdir a b
    timeout 60 "$qlm" -wda doc.qlm a.txt </dev/null >a.stdout &
    local first=$!
    timeout 60 "$qlm" -wdb doc.qlm b.txt </dev/null >b.stdout &
    wait "$first" || fail "run a failed in round $round"
    wait $! || fail "run b failed in round $round"
    for folder in a b; do
      [ "$(cd $folder && ls -A)" = "$(cd alone && ls -A)" ] || fail "$folder holds other files"
      for name in qlm.idx cnt0.cnt; do same "alone/$name" "$folder/$name"; done
    done
    same alone.txt a.txt
    same alone.txt b.txt
  done
  [ ! -e qlm.idx ] && [ ! -e cnt0.cnt ] || fail "a fixed-name file in the current directory"
}

case "$case_name" in
  planted_links | two_runs_at_once) "$case_name" ;;
  *) fail "no such case" ;;
esac
echo "PASS $case_name"
