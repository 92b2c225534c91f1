#!/usr/bin/env bash
# The benchmark suite: builds qlm and qlmidx in Release, generates the inputs,
# times qlm against groff, fmt and cat on the same prose, qlmidx against
# sort on the same entry lines, and qlmrender against paps and
# enscript | ps2pdf on the same formatted document, and prints medians,
# throughputs, ratios and peak memory. See bench/README.md.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: bench/run.sh [option]...
  --runs N          timed runs of every program on every input (default 5)
  --sizes "A B"     document sizes in MB (default "1 10 100")
  --groff-sizes "A" sizes groff runs on (default "1 10"); a larger size is
                    estimated by scaling the largest size groff ran on
  --groff-all       run groff on every size (the 100 MB run is slow)
  --no-groff        do not run groff at all
  --entries "A B"   qlm.idx sizes in entries for qlmidx (default "100000 1000000")
  --seed N          seed of the generated inputs (default 8)
  --build-dir DIR   build folder (default build-bench in the repository)
  --micro           also run the micro benchmarks
  --profile         also profile qlm on the smallest document with callgrind
  --keep            keep the generated inputs afterwards (they are removed
                    by default, the largest ones take a few hundred MB)
  --render-pages N  pages of the formatted document that qlmrender and its
                    peers render (default 10000)
  --render-runs N   timed runs of each renderer (default 3)
  --render-limit S  seconds after which a peer renderer's run is stopped and
                    reported as not finished (default 600)
  --no-render       leave the rendering comparison out
  --render-compare QLMRENDER
                    also time another qlmrender build on the same document
                    (such as the libharu build before the cairo one), and
                    check that ours takes at most 1.5 times its time
  --book-mb N       size in MB of the book of chapter files that qlm is timed
                    on against cat (default 20)
  --book-chapters N chapter files of that book (default 20)
  --book-pairs N    interleaved pairs of runs, qlm then cat (default 9)
  --no-book         leave the book comparison out
EOF
}

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
RUNS=5
SIZES="1 10 100"
GROFF_SIZES="1 10"
GROFF_ALL=0
NO_GROFF=0
ENTRIES="100000 1000000"
SEED=8
BUILD="$ROOT/build-bench"
MICRO=0
PROFILE=0
KEEP=0
RENDER_PAGES=10000
RENDER_RUNS=3
RENDER_LIMIT=600
NO_RENDER=0
RENDER_COMPARE=""
BOOK_MB=20
BOOK_CHAPTERS=20
BOOK_PAIRS=9
NO_BOOK=0

while [ $# -gt 0 ]; do
  case "$1" in
    --runs) RUNS=$2; shift 2 ;;
    --sizes) SIZES=$2; shift 2 ;;
    --groff-sizes) GROFF_SIZES=$2; shift 2 ;;
    --groff-all) GROFF_ALL=1; shift ;;
    --no-groff) NO_GROFF=1; shift ;;
    --entries) ENTRIES=$2; shift 2 ;;
    --seed) SEED=$2; shift 2 ;;
    --build-dir) BUILD=$(realpath -m "$2"); shift 2 ;;
    --micro) MICRO=1; shift ;;
    --profile) PROFILE=1; shift ;;
    --keep) KEEP=1; shift ;;
    --render-pages) RENDER_PAGES=$2; shift 2 ;;
    --render-runs) RENDER_RUNS=$2; shift 2 ;;
    --render-limit) RENDER_LIMIT=$2; shift 2 ;;
    --no-render) NO_RENDER=1; shift ;;
    --render-compare) RENDER_COMPARE=$(realpath "$2"); shift 2 ;;
    --book-mb) BOOK_MB=$2; shift 2 ;;
    --book-chapters) BOOK_CHAPTERS=$2; shift 2 ;;
    --book-pairs) BOOK_PAIRS=$2; shift 2 ;;
    --no-book) NO_BOOK=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done

WORK="$BUILD/bench-work"
INPUTS="$WORK/inputs"
RESULTS="$WORK/results.txt"
JOBS=$(nproc 2>/dev/null || echo 2)

say() { printf '%s\n' "$*" >&2; }

# --- tools -------------------------------------------------------------------

apt_updated=0
need_package() {  # command package
  command -v "$1" >/dev/null 2>&1 && return 0
  say "installing $2 (for $1)"
  if [ "$apt_updated" = 0 ]; then apt-get update -qq >/dev/null; apt_updated=1; fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$2" >/dev/null
}
[ "$NO_GROFF" = 1 ] || need_package groff groff
need_package fmt coreutils
if [ "$PROFILE" = 1 ]; then need_package valgrind valgrind; fi
if [ "$NO_RENDER" = 0 ]; then
  need_package paps paps
  need_package enscript enscript
  need_package ps2pdf ghostscript
fi

# --- build -------------------------------------------------------------------

say "building in $BUILD"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQLM_BENCH=ON -DQLM_TESTS=OFF >/dev/null
targets="qlm qlmidx qlmrender generate_document bench_measure"
[ "$MICRO" = 1 ] && targets="$targets micro_benchmarks"
# shellcheck disable=SC2086
cmake --build "$BUILD" -j "$JOBS" --target $targets >/dev/null
QLM="$BUILD/qlm"
QLMIDX="$BUILD/qlmidx"
QLMRENDER="$BUILD/qlmrender"
MEASURE="$BUILD/bench_measure"
GENERATE="$BUILD/generate_document"

# --- inputs ------------------------------------------------------------------

mkdir -p "$INPUTS"
for mb in $SIZES; do
  say "generating the ${mb} MB document"
  rm -f "$INPUTS/doc$mb".* "$INPUTS/doc$mb"-*.qlm
  "$GENERATE" doc "$mb" "$SEED" "$INPUTS/doc$mb" 2>/dev/null
done
# The same document with one accented letter (two bytes of UTF-8) in every
# tenth word of the text lines, for the -u8 runs; command lines, macro
# bodies and words with variable references or escapes stay as they are.
accent_document() {  # mb
  local f
  for f in "$INPUTS/doc$1.qlm" "$INPUTS/doc$1"-*.qlm; do
    perl -pe 'BEGIN { %m = (a => "\xC3\xA1", e => "\xC3\xA9", i => "\xC3\xAD", o => "\xC3\xB3", u => "\xC3\xBA") }
      if (/^\.de\b/) { $in = 1 } elsif (/^\.en\b/) { $in = 0 }
      elsif (/^\./) { s/doc(\d+)-/acc$1-/ if /^\.so / }
      elsif (!$in) { s/(\S+)/(++$n % 10 || $1 =~ m|[\@_]|) ? $1 : ($1 =~ s{[aeiou]}{$m{$&}}r)/ge }' \
      "$f" >"${f%/*}/acc${f##*/doc}"
  done
}
for mb in $SIZES; do
  say "accenting the ${mb} MB document"
  rm -f "$INPUTS/acc$mb".qlm "$INPUTS/acc$mb"-*.qlm
  accent_document "$mb"
done
for n in $ENTRIES; do
  say "generating qlm.idx with $n entries"
  rm -rf "$INPUTS/idx$n" && mkdir -p "$INPUTS/idx$n"
  "$GENERATE" index "$n" "$SEED" "$INPUTS/idx$n"
done

# The formatted document of the rendering comparison: a generated source of
# enough megabytes, formatted by qlm, cut after its RENDER_PAGES-th page.
if [ "$NO_RENDER" = 0 ]; then
  render_mb=$((RENDER_PAGES / 300 + 1))
  say "generating the formatted document of $RENDER_PAGES pages (from $render_mb MB of source)"
  rm -rf "$INPUTS/render" && mkdir -p "$INPUTS/render"
  "$GENERATE" doc "$render_mb" "$SEED" "$INPUTS/render/src" 2>/dev/null
  (cd "$INPUTS/render" && "$QLM" src.qlm full.txt </dev/null >qlm.log)
  LC_ALL=C awk -v n="$RENDER_PAGES" 'BEGIN { RS = "\f"; ORS = "\f" } NR <= n { print }' \
    "$INPUTS/render/full.txt" >"$INPUTS/render/pages.txt"
  got=$(tr -cd '\f' <"$INPUTS/render/pages.txt" | wc -c)
  [ "$got" -eq "$RENDER_PAGES" ] || { say "the formatted document has $got pages, not $RENDER_PAGES"; exit 1; }
  rm -f "$INPUTS/render/full.txt" "$INPUTS/render"/src*
fi

bytes_of() { cat "$@" | wc -c; }
qlm_bytes() { bytes_of "$INPUTS/doc$1.qlm" "$INPUTS/doc$1"-*.qlm; }

# --- timing ------------------------------------------------------------------

# time_runs NAME COMMAND...: RUNS runs, each in a fresh folder (the command's
# standard output goes to the file "out" there, its standard input is empty;
# when COPY_IDX names a file, it is copied there as qlm.idx first, untimed);
# appends "wall rss_kb" of every run to $WORK/times/NAME.
COPY_IDX=""
time_runs() {
  local name=$1; shift
  local file="$WORK/times/$name"
  mkdir -p "$WORK/times"
  : >"$file"
  for ((i = 1; i <= RUNS; i++)); do
    local dir="$WORK/run"
    rm -rf "$dir" && mkdir -p "$dir"
    if [ -n "$COPY_IDX" ]; then cp "$COPY_IDX" "$dir/qlm.idx"; fi
    if ! (cd "$dir" && "$MEASURE" "$dir/result" "$@" <"$WORK/stdin" >"$dir/out" 2>"$dir/err"); then
      say "FAILED: $name: $*"; cat "$dir/err" >&2; cat "$dir/out" | tail -5 >&2
      exit 1
    fi
    check_run "$name" "$dir"
    awk '{ print $1, $4 }' "$dir/result" >>"$file"
  done
  rm -rf "$WORK/run"
}

# Every run must have done its work: qlm without a single error or warning.
check_run() {
  local name=$1 dir=$2
  case "$name" in
    qlm-*)
      grep -q "No Errors, No Warnings" "$dir/out" || { say "qlm reported problems:"; grep -a -E "Error|Warning" "$dir/out" | head -5 >&2; exit 1; }
      [ -s "$dir/doc.txt" ] || { say "qlm wrote no output"; exit 1; } ;;
    qlmidx-*)
      [ -s "$dir/qlmidx.qlm" ] || { say "qlmidx wrote no qlmidx.qlm"; cat "$dir/out" >&2; exit 1; } ;;
    *)
      [ -s "$dir/out" ] || { say "$name wrote nothing"; exit 1; } ;;
  esac
}

# time_peer NAME COMMAND...: as time_runs, for a peer renderer: a run that
# fails, writes nothing or passes RENDER_LIMIT seconds (it is stopped, with
# its pipeline) marks NAME as not finished instead of ending the suite.
time_peer() {
  local name=$1; shift
  local file="$WORK/times/$name"
  mkdir -p "$WORK/times"
  : >"$file"
  for ((i = 1; i <= RUNS; i++)); do
    local dir="$WORK/run"
    rm -rf "$dir" && mkdir -p "$dir"
    if (cd "$dir" && "$MEASURE" "$dir/result" timeout -k 10 "$RENDER_LIMIT" "$@" <"$WORK/stdin" \
          >"$dir/out" 2>"$dir/err") && [ -s "$dir/out" ]; then
      awk '{ print $1, $4 }' "$dir/result" >>"$file"
    else
      say "$name did not finish (limit $RENDER_LIMIT s)"
      echo unfinished >"$file"
      break
    fi
  done
  rm -rf "$WORK/run"
}

median_wall() { awk '{ print $1 }' "$WORK/times/$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
max_rss() { awk '$2 > m { m = $2 } END { print m }' "$WORK/times/$1"; }

: >"$WORK/stdin"
for mb in $SIZES; do
  say "timing the ${mb} MB document ($RUNS runs each)"
  time_runs "qlm-$mb" "$QLM" "$INPUTS/doc$mb.qlm" doc.txt
  time_runs "qlm-u8-$mb" "$QLM" -u8 "$INPUTS/doc$mb.qlm" doc.txt
  time_runs "qlm-acc-$mb" "$QLM" "$INPUTS/acc$mb.qlm" doc.txt
  time_runs "qlm-accu8-$mb" "$QLM" -u8 "$INPUTS/acc$mb.qlm" doc.txt
  if [ "$NO_GROFF" = 0 ] && { [ "$GROFF_ALL" = 1 ] || [[ " $GROFF_SIZES " == *" $mb "* ]]; }; then
    time_runs "groff-$mb" groff -Tascii "$INPUTS/doc$mb.roff"
  fi
  time_runs "fmt-$mb" fmt -w 79 "$INPUTS/doc$mb.txt"
  time_runs "cat-$mb" cat "$INPUTS/doc$mb.txt"
done
for n in $ENTRIES; do
  say "timing qlmidx and sort on $n entries ($RUNS runs each)"
  # qlmidx deletes qlm.idx: every run gets a fresh copy.
  COPY_IDX="$INPUTS/idx$n/qlm.idx" time_runs "qlmidx-$n" "$QLMIDX"
  COPY_IDX="$INPUTS/idx$n/qlm.idx" time_runs "qlmidx-m-$n" "$QLMIDX" -m
  COPY_IDX="$INPUTS/idx$n/qlm.idx" time_runs "qlmidx-mc-$n" "$QLMIDX" -m -c
  time_runs "sort-$n" env LC_ALL=C sort "$INPUTS/idx$n/entries.txt"
done

if [ "$NO_RENDER" = 0 ]; then
  say "timing qlmrender, paps and enscript on $RENDER_PAGES pages ($RENDER_RUNS runs each)"
  saved_runs=$RUNS
  RUNS=$RENDER_RUNS
  doc="$INPUTS/render/pages.txt"
  time_runs "render-qlmrender-pdf" "$QLMRENDER" -T pdf "$doc"
  if [ -n "$RENDER_COMPARE" ]; then
    time_runs "render-compared-pdf" "$RENDER_COMPARE" -T pdf "$doc"
  fi
  time_runs "render-qlmrender-html" "$QLMRENDER" -T html "$doc"
  time_peer "render-paps-ps" paps "$doc"
  time_peer "render-paps-pdf" bash -c 'paps "$1" | ps2pdf - -' paps "$doc"
  time_peer "render-enscript-pdf" bash -c 'enscript -q -B -p - "$1" | ps2pdf - -' enscript "$doc"
  time_peer "render-enscript-html" enscript -q -B --language=html -p - "$doc"
  RUNS=$saved_runs
fi

# --- the book against cat ----------------------------------------------------

# qlm on a book of BOOK_CHAPTERS chapter files against cat writing the same
# files into a file, in interleaved pairs (qlm, cat, qlm -u8, cat), each run
# in a fresh folder; every pair gives a ratio of qlm's time over that cat's.
book_pair_runs() {
  local dir="$WORK/run" i mode
  mkdir -p "$WORK/times"
  : >"$WORK/times/book-pairs"
  for ((i = 1; i <= BOOK_PAIRS; i++)); do
    local row=""
    for mode in default -u8; do
      local opts=() t_qlm t_cat
      [ "$mode" = -u8 ] && opts=(-u8)
      rm -rf "$dir" && mkdir -p "$dir"
      (cd "$dir" && "$MEASURE" "$dir/result" "$QLM" "${opts[@]}" "$INPUTS/book/book.qlm" doc.txt \
        <"$WORK/stdin" >"$dir/out" 2>"$dir/err") || { say "FAILED: qlm $mode on the book"; cat "$dir/err" >&2; exit 1; }
      check_run qlm-book "$dir"
      t_qlm=$(awk '{ print $1 }' "$dir/result")
      rm -rf "$dir" && mkdir -p "$dir"
      (cd "$dir" && "$MEASURE" "$dir/result" cat "$INPUTS/book"/book-*.qlm <"$WORK/stdin" >"$dir/out") ||
        { say "FAILED: cat on the book"; exit 1; }
      t_cat=$(awk '{ print $1 }' "$dir/result")
      row="$row $t_qlm $t_cat"
    done
    echo "$row" >>"$WORK/times/book-pairs"
  done
  rm -rf "$dir"
}

# The median of column N of the pairs.
book_median() {
  awk -v n="$1" '{ print $n }' "$WORK/times/book-pairs" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# The median over the pairs of column A over column B.
book_ratio() {
  awk -v a="$1" -v b="$2" '{ printf "%.6f\n", $a / $b }' "$WORK/times/book-pairs" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

if [ "$NO_BOOK" = 0 ]; then
  say "generating the ${BOOK_MB} MB book of $BOOK_CHAPTERS chapter files"
  rm -rf "$INPUTS/book" && mkdir -p "$INPUTS/book"
  "$GENERATE" doc "$BOOK_MB" "$SEED" "$INPUTS/book/book" "$BOOK_CHAPTERS" 2>/dev/null
  rm -f "$INPUTS/book/book.txt" "$INPUTS/book/book.roff"
  say "timing qlm against cat on the book ($BOOK_PAIRS interleaved pairs)"
  book_pair_runs
fi

# --- report ------------------------------------------------------------------

{
  echo "Benchmark suite: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')), median of $RUNS runs"
  echo "peers: $(groff --version 2>/dev/null | head -1), $(fmt --version | head -1), $(sort --version | head -1)"
  echo
  printf '%-8s %-7s %10s %10s %10s %10s %s\n' size program "input MB" "median s" "MB/s" "peak MiB" ""
  groff_ref=""
  for mb in $SIZES; do
    txt=$(bytes_of "$INPUTS/doc$mb.txt")
    for prog in qlm groff fmt cat; do
      [ -f "$WORK/times/$prog-$mb" ] || continue
      case $prog in
        qlm) in=$(qlm_bytes "$mb") ;;
        groff) in=$(bytes_of "$INPUTS/doc$mb.roff") ;;
        *) in=$txt ;;
      esac
      t=$(median_wall "$prog-$mb")
      awk -v s="$mb MB" -v p="$prog" -v b="$in" -v t="$t" -v r="$(max_rss "$prog-$mb")" \
        'BEGIN { printf "%-8s %-7s %10.2f %10.4f %10.1f %10.2f\n", s, p, b / 1e6, t, b / 1e6 / t, r / 1024 }'
    done
    if [ -f "$WORK/times/groff-$mb" ]; then groff_ref="$mb"; fi
  done
  echo
  echo "Ratios on the same words (time of the peer / time of qlm: above 1 means qlm is faster);"
  echo "groff for a size it did not run on is its largest run scaled by the prose size."
  printf '%-8s %14s %14s %14s\n' size "groff/qlm" "fmt/qlm" "cat/qlm"
  for mb in $SIZES; do
    tq=$(median_wall "qlm-$mb")
    if [ -f "$WORK/times/groff-$mb" ]; then
      tg=$(median_wall "groff-$mb"); mark=""
    elif [ -n "$groff_ref" ]; then
      tg=$(awk -v t="$(median_wall "groff-$groff_ref")" -v a="$(bytes_of "$INPUTS/doc$mb.txt")" \
        -v b="$(bytes_of "$INPUTS/doc$groff_ref.txt")" 'BEGIN { print t * a / b }'); mark=" (scaled)"
    else
      tg=""; mark=""
    fi
    awk -v s="$mb MB" -v q="$tq" -v g="$tg" -v m="$mark" -v f="$(median_wall "fmt-$mb")" -v c="$(median_wall "cat-$mb")" \
      'BEGIN { gr = (g == "") ? "-" : sprintf("%.1f%s", g / q, m); printf "%-8s %14s %14.2f %14.3f\n", s, gr, f / q, c / q }'
  done
  echo
  echo "UTF-8 (-u8) against the default mode on the same input (time with -u8 / time without):"
  printf '%-8s %18s %28s\n' size "ASCII prose" "one accent in ten words"
  for mb in $SIZES; do
    awk -v s="$mb MB" -v a="$(median_wall "qlm-$mb")" -v b="$(median_wall "qlm-u8-$mb")" \
      -v c="$(median_wall "qlm-acc-$mb")" -v d="$(median_wall "qlm-accu8-$mb")" \
      'BEGIN { printf "%-8s %18.2f %28.2f\n", s, b / a, d / c }'
  done
  echo
  printf '%-10s %-7s %12s %10s %10s %14s\n' entries program "input MB" "median s" "peak MiB" "peak/qlm.idx"
  for n in $ENTRIES; do
    size=$(bytes_of "$INPUTS/idx$n/qlm.idx")
    for prog in qlmidx qlmidx-m qlmidx-mc sort; do
      case $prog in qlmidx-m) label="-m" ;; qlmidx-mc) label="-m -c" ;; *) label=$prog ;; esac
      awk -v n="$n" -v p="$label" -v b="$size" -v t="$(median_wall "$prog-$n")" -v r="$(max_rss "$prog-$n")" \
        'BEGIN { printf "%-10s %-7s %12.2f %10.4f %10.2f %14.2f\n", n, p, b / 1e6, t, r / 1024, r * 1024 / b }'
    done
  done
  echo
  echo "Targets:"
  small=$(echo "$SIZES" | awk '{ print $1 }')
  large=$(echo "$SIZES" | awk '{ print $NF }')
  tq_l=$(median_wall "qlm-$large"); tq_s=$(median_wall "qlm-$small")
  verdict() { awk -v ok="$1" 'BEGIN { print (ok + 0) ? "met" : "NOT met" }'; }
  if [ -n "$groff_ref" ]; then
    tg_l=$(awk -v t="$(median_wall "groff-$groff_ref")" -v a="$(bytes_of "$INPUTS/doc$large.txt")" \
      -v b="$(bytes_of "$INPUTS/doc$groff_ref.txt")" 'BEGIN { print t * a / b }')
    [ -f "$WORK/times/groff-$large" ] && tg_l=$(median_wall "groff-$large")
    r=$(awk -v g="$tg_l" -v q="$tq_l" 'BEGIN { printf "%.1f", g / q }')
    echo "  qlm on $large MB at least 30 times groff's throughput: ${r}x, $(verdict "$(awk -v r="$r" 'BEGIN { print (r >= 30) }')")"
  fi
  tf_l=$(median_wall "fmt-$large")
  echo "  qlm on $large MB no slower than fmt -w 79: qlm $(printf '%.3f' "$tq_l") s, fmt $(printf '%.3f' "$tf_l") s, $(verdict "$(awk -v q="$tq_l" -v f="$tf_l" 'BEGIN { print (q <= f) }')")"
  rs=$(max_rss "qlm-$small"); rl=$(max_rss "qlm-$large")
  echo "  qlm peak RSS within 10% between $small MB and $large MB and below 8 MB: $rs KiB and $rl KiB, $(verdict "$(awk -v a="$rs" -v b="$rl" 'BEGIN { d = (b > a ? b - a : a - b) / a; print (d <= 0.10 && a < 8192 && b < 8192) }')")"
  echo "  $large MB takes at most 110 times the $small MB: $(awk -v a="$tq_l" -v b="$tq_s" 'BEGIN { printf "%.1f", a / b }') times, $(verdict "$(awk -v a="$tq_l" -v b="$tq_s" 'BEGIN { print (a / b <= 110) }')")"
  ta=$(median_wall "qlm-$large"); tu=$(median_wall "qlm-u8-$large")
  echo "  qlm -u8 on $large MB of ASCII prose at most 1.2 times the default mode: $(awk -v a="$ta" -v b="$tu" 'BEGIN { printf "%.2f", b / a }') times, $(verdict "$(awk -v a="$ta" -v b="$tu" 'BEGIN { print (b <= 1.2 * a) }')")"
  ta=$(median_wall "qlm-acc-$large"); tu=$(median_wall "qlm-accu8-$large")
  echo "  qlm -u8 on $large MB with one accent in ten words at most 1.5 times the default mode: $(awk -v a="$ta" -v b="$tu" 'BEGIN { printf "%.2f", b / a }') times, $(verdict "$(awk -v a="$ta" -v b="$tu" 'BEGIN { print (b <= 1.5 * a) }')")"
  big=$(echo "$ENTRIES" | awk '{ print $NF }')
  ti=$(median_wall "qlmidx-$big"); ts=$(median_wall "sort-$big")
  echo "  qlmidx on $big entries no slower than LC_ALL=C sort: qlmidx $(printf '%.3f' "$ti") s, sort $(printf '%.3f' "$ts") s, $(verdict "$(awk -v i="$ti" -v s="$ts" 'BEGIN { print (i <= s) }')")"
  ri=$(max_rss "qlmidx-$big"); si=$(bytes_of "$INPUTS/idx$big/qlm.idx")
  echo "  qlmidx peak memory below three times qlm.idx: $(awk -v r="$ri" -v s="$si" 'BEGIN { printf "%.2f", r * 1024 / s }') times, $(verdict "$(awk -v r="$ri" -v s="$si" 'BEGIN { print (r * 1024 < 3 * s) }')")"
  # ratio_target TEXT A B LIMIT: the ratio B / A of two medians (or peaks)
  # against its limit.
  ratio_target() {
    echo "  $1: $(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", b / a }')x (target $4x), $(verdict "$(awk -v a="$2" -v b="$3" -v l="$4" 'BEGIN { print (b <= l * a) }')")"
  }
  tm=$(median_wall "qlmidx-m-$big"); tc=$(median_wall "qlmidx-mc-$big")
  rm_=$(max_rss "qlmidx-m-$big"); rc=$(max_rss "qlmidx-mc-$big")
  ratio_target "qlmidx -m on $big entries, time against plain qlmidx" "$ti" "$tm" 1.5
  ratio_target "qlmidx -m on $big entries, peak memory against plain qlmidx" "$ri" "$rm_" 1.2
  ratio_target "qlmidx -m -c on $big entries, time against -m" "$tm" "$tc" 2
  ratio_target "qlmidx -m -c on $big entries, peak memory against -m" "$rm_" "$rc" 2
  if [ "$NO_RENDER" = 0 ]; then
    echo
    echo "Rendering $RENDER_PAGES formatted pages ($(bytes_of "$INPUTS/render/pages.txt" | awk '{ printf "%.1f", $1 / 1e6 }') MB), median of $RENDER_RUNS runs;"
    echo "peers: paps $(dpkg-query -W -f='${Version}' paps 2>/dev/null), $(enscript --version 2>&1 | head -1), ghostscript $(gs --version)"
    printf '%-24s %10s %10s %10s %16s\n' program "median s" "pages/s" "peak MiB" "time/qlmrender"
    runs="qlmrender-pdf paps-ps paps-pdf enscript-pdf qlmrender-html enscript-html"
    [ -z "$RENDER_COMPARE" ] || runs="qlmrender-pdf compared-pdf ${runs#qlmrender-pdf }"
    for run in $runs; do
      case $run in *-html) ref=qlmrender-html ;; *) ref=qlmrender-pdf ;; esac
      case $run in
        paps-pdf) label="paps | ps2pdf" ;; paps-ps) label="paps (PostScript)" ;;
        enscript-pdf) label="enscript | ps2pdf" ;; enscript-html) label="enscript (HTML)" ;;
        qlmrender-pdf) label="qlmrender -T pdf" ;; qlmrender-html) label="qlmrender -T html" ;;
        compared-pdf) label="compared build -T pdf" ;;
      esac
      if grep -q unfinished "$WORK/times/render-$run"; then
        printf '%-24s %s\n' "$label" "did not finish within $RENDER_LIMIT s"
        continue
      fi
      awk -v p="$label" -v t="$(median_wall "render-$run")" -v r="$(max_rss "render-$run")" \
        -v q="$(median_wall "render-$ref")" -v n="$RENDER_PAGES" \
        'BEGIN { printf "%-24s %10.3f %10.0f %10.2f %16.2f\n", p, t, n / t, r / 1024, t / q }'
    done
    tq=$(median_wall render-qlmrender-pdf)
    for peer in paps-pdf enscript-pdf; do
      grep -q unfinished "$WORK/times/render-$peer" && tp=1e9 || tp=$(median_wall "render-$peer")
      echo "  qlmrender -T pdf ahead of $peer: $(verdict "$(awk -v q="$tq" -v p="$tp" 'BEGIN { print (q < p) }')")"
    done
    if [ -n "$RENDER_COMPARE" ]; then
      tc=$(median_wall render-compared-pdf)
      echo "  qlmrender -T pdf at most 1.5 times the compared build: $(awk -v q="$tq" -v c="$tc" 'BEGIN { printf "%.2f", q / c }') times, $(verdict "$(awk -v q="$tq" -v c="$tc" 'BEGIN { print (q <= 1.5 * c) }')")"
    fi
  fi
} | tee "$RESULTS"

# --- report: the book against cat ---------------------------------------------

if [ "$NO_BOOK" = 0 ]; then
  {
    echo
    echo "qlm on the ${BOOK_MB} MB book ($BOOK_CHAPTERS chapter files) against cat writing the same files"
    echo "into a file, $BOOK_PAIRS interleaved pairs (ratio: qlm's time over cat's in the same pair, median):"
    printf '%-10s %10s %10s %10s %10s %s\n' mode "qlm s" "cat s" ratio target ""
    for mode in default -u8; do
      case $mode in default) q=1 c=2 ;; *) q=3 c=4 ;; esac
      r=$(book_ratio "$q" "$c")
      awk -v m="$mode" -v tq="$(book_median "$q")" -v tc="$(book_median "$c")" -v r="$r" \
        'BEGIN { printf "%-10s %10.4f %10.4f %10.2f %10s %s\n", m, tq, tc, r, "2.5", (r <= 2.5) ? "met" : "NOT met" }'
    done
  } | tee -a "$RESULTS"
fi

# --- micro benchmarks ----------------------------------------------------------

if [ "$MICRO" = 1 ]; then
  echo
  (cd "$WORK" && "$BUILD/micro_benchmarks" 2>&1) | tee -a "$RESULTS"
fi

# --- profile -------------------------------------------------------------------

if [ "$PROFILE" = 1 ]; then
  small=$(echo "$SIZES" | awk '{ print $1 }')
  PROF_BUILD="$BUILD-profile"
  say "building with debug information in $PROF_BUILD for the profile"
  cmake -S "$ROOT" -B "$PROF_BUILD" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DQLM_TESTS=OFF >/dev/null
  cmake --build "$PROF_BUILD" -j "$JOBS" --target qlm >/dev/null
  rm -rf "$WORK/profile" && mkdir -p "$WORK/profile"
  (cd "$WORK/profile" && valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
     "$PROF_BUILD/qlm" "$INPUTS/doc$small.qlm" doc.txt </dev/null >/dev/null 2>valgrind.log)
  (cd "$WORK/profile" && valgrind --tool=callgrind --callgrind-out-file=callgrind-u8.out \
     "$PROF_BUILD/qlm" -u8 "$INPUTS/doc$small.qlm" doc-u8.txt </dev/null >/dev/null 2>valgrind-u8.log)
  # Instructions of the whole run (start-up included) per byte of its source.
  per_byte() {
    awk -v b="$(qlm_bytes "$small")" '/^summary:/ { printf "%.1f", $2 / b }' "$WORK/profile/$1"
  }
  # The 15 functions of the highest cost, their own instructions and then
  # with their callees; long names are cut.
  top15() {
    callgrind_annotate --threshold=100 "$@" "$WORK/profile/callgrind.out" 2>/dev/null |
      awk '/PROGRAM TOTALS/ { print; next } /file:function/ { on = 1; getline; next } on && NF && n < 15 { print; ++n }' |
      sed -E 's/ \[[^]]*\]$//; s/std::basic_string_view<char, std::char_traits<char> >/string_view/g' | cut -c1-150
  }
  {
    echo
    echo "callgrind profile of qlm on the $small MB document (instructions executed):"
    echo "instructions per source byte: $(per_byte callgrind.out) (default), $(per_byte callgrind-u8.out) (-u8)"
    echo "self cost, top 15:"
    top15 --inclusive=no
    echo "with their callees, the leaf-side functions of the project:"
    callgrind_annotate --threshold=100 --inclusive=yes "$WORK/profile/callgrind.out" 2>/dev/null |
      grep -E '^ *[0-9,]+ +\([ 0-9.]+%\) +(engine|common|variables|macros|settings|contents_index|commands|formatter)/' |
      grep -v -E 'Driver::|main\.cc|Process_File|Process_Lines|Command::Process|_Action\(' |
      sed -E 's/ \[[^]]*\]$//; s/std::basic_string_view<char, std::char_traits<char> >/string_view/g' |
      awk '!seen[$0]++ && n < 12 { print; ++n }' | cut -c1-150
  } | tee -a "$RESULTS"
fi

if [ "$KEEP" = 0 ]; then rm -rf "$INPUTS"; fi
say "results in $RESULTS"
