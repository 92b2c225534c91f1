#!/usr/bin/env bash
# Formats the user manual and its index into OUT_DIR, as "make demo" does:
# manual.txt and index.txt, and the UTF-8 example with -u8 into
# utf8-example.txt; with a renderer also the PDF and HTML form of each, the
# manual's with its index after it, labelled, outlined and linked by the page
# maps of the two runs.
# Every run must end without an error or a warning.
# Usage: format_manual.sh QLM QLMIDX DOCS_DIR OUT_DIR [QLMRENDER]
set -euo pipefail
qlm=$(realpath "$1")
qlmidx=$(realpath "$2")
docs=$(realpath "$3")
out=$4
render=${5:+$(realpath "$5")}

rm -rf "$out"
mkdir -p "$out"
cp -r "$docs/manual.qlm" "$docs/idxhead.qlm" "$docs/chapters" "$docs/utf8-example.qlm" "$out/"
cd "$out"

run() {
  if ! "$@" </dev/null >run.log 2>&1 || [ "$(tail -n 1 run.log)" != "  No Errors, No Warnings" ]; then
    cat run.log >&2
    echo "format_manual: '$*' did not run cleanly" >&2
    exit 1
  fi
}
run "$qlm" -pm manual.qlm manual.txt
mv qlm.map manual.map
run "$qlmidx" ${QLM_INDEX_OPTIONS:-}
run "$qlm" -pm idxhead.qlm qlmidx.qlm index.txt
mv qlm.map index.map
run "$qlm" -u8 utf8-example.qlm utf8-example.txt
rm -f run.log
if [ -n "$render" ]; then
  for doc in manual index utf8-example; do
    title="qlm User Manual"
    [ "$doc" != utf8-example ] || title="A UTF-8 document formatted by qlm -u8"
    inputs=("$doc.txt")
    [ "$doc" != manual ] || inputs=(--map manual.map --map index.map manual.txt index.txt)
    for form in pdf html; do
      "$render" --title "$title" -o "$doc.$form" "${inputs[@]}" </dev/null
    done
  done
fi
rm -f manual.map index.map
