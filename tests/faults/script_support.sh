# Shared by the fault scripts: sourced after they have set case_name and
# the name prefix of their work directory (work_prefix). Each case works in
# a fresh temporary directory, removed at the end unless the case fails.
work=$(mktemp -d "/tmp/${work_prefix}-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL $case_name: $*" >&2
  echo "work directory kept: $work" >&2
  trap - EXIT
  exit 1
}

# run_program STATUS PROGRAM ARGUMENTS...: 60 seconds at most, standard input
# at its end, standard output to the file "stdout".
run_program() {
  local want=$1
  shift
  local status=0
  timeout 60 "$@" </dev/null >stdout || status=$?
  [ "$status" -ne 124 ] || fail "the run took longer than 60 seconds"
  [ "$status" -eq "$want" ] || fail "exit status $status, expected $want"
}

# same EXPECTED ACTUAL: the two files hold the same bytes.
same() {
  cmp "$1" "$2" >&2 || fail "$2 differs from the expected bytes ($1)"
}
