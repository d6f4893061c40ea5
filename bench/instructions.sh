#!/usr/bin/env bash
# Counts the instructions (valgrind) the AVX2 block loop runs for a few
# searches, on the first 10 MB of bench/run.sh's lists: a figure that does not
# move with the host's load, for comparing two builds of the block loop.
# Usage: bench/instructions.sh [build-dir]   (after bench/run.sh has made the lists)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
data=${BENCH_DATA:-/tmp/quorvella-bench}
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
export LC_ALL=C.UTF-8
for list in words-100mb french-100mb tabcount-100mb; do
  [[ -s $data/${list%-100mb}-10mb.txt ]] || head -c 10000000 "$data/$list.txt" > "$data/${list%-100mb}-10mb.txt"
done
count() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | grep -o 'Collected : [0-9]*' | awk '{print $3}'; }
grep -m1 'model name' /proc/cpuinfo
for row in "words listen" "words ????????" "french crâne" "tabcount listen"; do
  read -r list pattern <<<"$row"
  printf '%-40s %s\n' "--find $pattern $list-10mb (AVX2 loop)" "$(count "$build/bench/quorvella-bench" --loop 1 "$data/$list-10mb.txt" "$pattern")"
done
# The whole program picks its loop by the processor valgrind shows it: AVX2.
printf '%-40s %s\n' "--within retainsd words-10mb (AVX2 loop)" "$(count "$build/app/quorvella" --within retainsd "$data/words-10mb.txt")"
