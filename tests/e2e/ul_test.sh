#!/usr/bin/env bash
# Bold and underline of accented words, formatted with -u8, shown right by
# util-linux ul in a UTF-8 locale: one backspace per column makes each
# character overstrike itself or its underline mark. Skipped (77) without ul
# or a UTF-8 locale.
set -euo pipefail
qlm=$1
command -v ul >/dev/null 2>&1 || { echo "ul is missing"; exit 77; }
locale=$(locale -a 2>/dev/null | grep -i -m1 -E '^(C|en_US)\.utf-?8$' || true)
[ -n "$locale" ] || { echo "no UTF-8 locale"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '.np\n.lm 1\n.ul\nnaïve élan\n.bd\ncafé\n' >in.txt
"$qlm" -u8 in.txt out.txt </dev/null >/dev/null

# xterm: underline is ESC [4m ... ESC [24m, bold ESC [1m ... ESC ( B ESC [m.
expected=$(printf '\033[4mnaïve\033[24m \033[4mélan\033[24m \033[1mcafé\033(B\033[m')
actual=$(LC_ALL=$locale ul -t xterm out.txt | tr -d '\r')
if [ "$actual" != "$expected" ]; then
  echo "ul shows:"; printf '%s\n' "$actual" | od -c | head -20
  echo "expected:"; printf '%s\n' "$expected" | od -c | head -20
  exit 1
fi
echo "ok"
