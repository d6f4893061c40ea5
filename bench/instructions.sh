#!/usr/bin/env bash
# Counts the instructions (valgrind) the block loop runs per byte for each list
# shape, on the first 10 MB of bench/run.sh's lists, for the portable and the
# AVX2 loops (and the AVX2 loop as it runs where gathering bits is slow): a
# figure that does not move with the host's load, for comparing two builds of
# the block loop. An empty list's count is subtracted.
# Usage: bench/instructions.sh [build-dir]   (after bench/run.sh has made the lists)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
data=${BENCH_DATA:-/tmp/quorvella-bench}
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
export LC_ALL=C.UTF-8
shapes=(words tabend tabspace tabcount tabs crlf german french)
for list in "${shapes[@]}"; do
  [[ -s $data/$list-10mb.txt ]] || head -c 10000000 "$data/$list-100mb.txt" > "$data/$list-10mb.txt"
done
empty=$data/empty.txt
: > "$empty"
count() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | grep -o 'Collected : [0-9]*' | awk '{print $3}'; }
# Instructions per byte of FILE for a command, beyond the same command's on an empty list.
perbyte() {
  local file=$1 base total
  shift
  base=$(count "${@/FILE/$empty}")
  total=$(count "${@/FILE/$file}")
  python3 -c "print('%.2f' % (($total - $base) / $(stat -c %s "$file")))"
}
grep -m1 'model name' /proc/cpuinfo
printf '%-34s %9s %9s %12s\n' "search (instructions per byte)" portable AVX2 "AVX2, no PEXT"
for row in "words listen" "tabend listen" "tabspace listen" "tabcount listen" "tabs listen" "crlf listen" \
           "german listen" "french crâne" "words ????????"; do
  read -r list pattern <<<"$row"
  file=$data/$list-10mb.txt
  printf '%-34s %9s %9s %12s\n' "--find $pattern $list" \
    "$(perbyte "$file" "$build/bench/quorvella-bench" --loop 0 FILE "$pattern")" \
    "$(perbyte "$file" "$build/bench/quorvella-bench" --loop 1 FILE "$pattern")" \
    "$(perbyte "$file" "$build/bench/quorvella-bench" --loop 1 --gather 0 FILE "$pattern")"
done
# Words within letters, through the same loops.
for pattern in notelay 'retain?s' retainsd; do
  file=$data/words-10mb.txt
  printf '%-34s %9s %9s %12s\n' "--within $pattern words" \
    "$(perbyte "$file" "$build/bench/quorvella-bench" --loop 0 --within FILE "$pattern")" \
    "$(perbyte "$file" "$build/bench/quorvella-bench" --loop 1 --within FILE "$pattern")" \
    "$(perbyte "$file" "$build/bench/quorvella-bench" --loop 1 --gather 0 --within FILE "$pattern")"
done
