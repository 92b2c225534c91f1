#!/usr/bin/env bash
# The Vim syntax file and filetype detection, run headless: a sample file
# named *.qlm gets the filetype qlm, and the syntax groups at known places
# of the sample are the expected ones.
# Usage: vim_test.sh EDITORS_DIR
set -euo pipefail
editors=$(realpath "$1")
command -v vim >/dev/null || { echo "FAIL: vim is not installed (apt-get install vim)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >sample.qlm <<'SAMPLE'
.# a comment line
.sp 3
.he /Title//Page #/
Text a_@b @who @{my var} @na @1 @nab.
.nr a +1
..another comment
SAMPLE

# Line, column and the expected syntax group ("" for plain text).
cat >expected <<'EXPECTED'
1 1 qlmComment
1 10 qlmComment
2 1 qlmCommandChar
2 2 qlmCommand
2 5 qlmArgument
3 2 qlmCommand
3 5 qlmTitleArg
3 18 qlmPageNumber
4 1 
4 7 qlmEscape
4 8 qlmEscape
4 9 
4 11 qlmVariable
4 14 qlmVariable
4 16 qlmVariable
4 26 qlmRegister
4 29 
4 30 qlmVariable
4 33 qlmVariable
4 36 qlmVariable
5 2 qlmCommand
5 5 qlmArgument
5 7 qlmArgument
6 1 qlmComment
EXPECTED

cat >check.vim <<'VIMSCRIPT'
let s:out = ['filetype ' . &filetype]
for s:item in readfile('expected')
  let s:f = split(s:item, ' ', 1)
  let s:name = synIDattr(synID(str2nr(s:f[0]), str2nr(s:f[1]), 1), 'name')
  call add(s:out, s:f[0] . ' ' . s:f[1] . ' ' . s:name)
endfor
call writefile(s:out, 'actual')
qall!
VIMSCRIPT

vim -Es -u NONE -i NONE -N --cmd "set runtimepath^=$editors/vim" \
  -c 'filetype on' -c 'syntax on' -c 'edit sample.qlm' -c 'source check.vim' </dev/null || true
[ -f actual ] || { echo "FAIL: vim wrote no result" >&2; exit 1; }
{ echo "filetype qlm"; cat expected; } >wanted
if ! diff -u wanted actual >&2; then
  echo "FAIL: syntax groups differ (wanted, actual)" >&2
  exit 1
fi
echo "vim: filetype and $(wc -l <expected) syntax positions as expected"
