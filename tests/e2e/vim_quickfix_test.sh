#!/usr/bin/env bash
# The detail lines on standard error are read by Vim's quickfix list with its
# default 'errorformat': each report jumps to its file and line, in an
# included file too, both from a captured error stream (:cfile) and from
# :make with the makeprg the manual shows.
# Usage: vim_quickfix_test.sh QLM
set -euo pipefail
qlm=$(realpath "$1")
command -v vim >/dev/null || { echo "FAIL: vim is not installed (apt-get install vim)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir bin
ln -s "$qlm" bin/qlm

printf '.so part.qlm\nText of the main file.\n.foo\nMore text.\n.contsel 9\n' >main.qlm
printf 'Part text.\nMail ann@example.org today.\nMore.\n.so gone.qlm\n' >part.qlm

# File, line and the message number that ends the text, in report order.
cat >wanted <<'WANTED'
part.qlm 2 (4.1.Z)
part.qlm 4 (4.1.F)
main.qlm 3 (4.1.V)
main.qlm 5 (4.3.B)
WANTED

cat >list.vim <<'VIMSCRIPT'
let s:out = []
for s:item in getqflist()
  if s:item.valid
    call add(s:out, bufname(s:item.bufnr) . ' ' . s:item.lnum . ' '
          \ . matchstr(s:item.text, '(4\.\d\.\u)'))
  endif
endfor
call writefile(s:out, g:result)
VIMSCRIPT

status=0
"$qlm" main.qlm main.txt </dev/null >console 2>errors || status=$?
[ "$status" -eq 1 ] || { echo "FAIL: qlm exited $status, not 1" >&2; exit 1; }

vim -Es -u NONE -i NONE -N -c 'cfile errors' -c 'let g:result = "from_cfile"' \
  -c 'source list.vim' -c 'qall!' </dev/null || true
rm -f main.txt
PATH=$work/bin:$PATH vim -Es -u NONE -i NONE -N -c 'edit main.qlm' \
  -c 'set makeprg=qlm\ %\ %:r.txt' -c 'silent make!' -c 'let g:result = "from_make"' \
  -c 'source list.vim' -c 'qall!' </dev/null >/dev/null 2>&1 || true

for result in from_cfile from_make; do
  [ -f "$result" ] || { echo "FAIL: vim wrote no $result" >&2; exit 1; }
  if ! diff -u wanted "$result" >&2; then
    echo "FAIL: the quickfix list $result differs (wanted, actual)" >&2
    exit 1
  fi
done
echo "vim: $(wc -l <wanted) reports in the quickfix list, from :cfile and from :make"
