#!/usr/bin/env bash
# Times the core search (whole processes) beside `wc -l` on the same files, and
# reports the ratio and peak memory. Usage: bench/run.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/deps.sh bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvella-bench quorvella-reference-bench quorvella-window-bench >/dev/null

data=${BENCH_DATA:-/tmp/quorvella-bench}
mkdir -p "$data"
insane=/usr/share/dict/american-english-insane
big=$data/words-100mb.txt
if [[ ! -s $big ]]; then
  # About 100 MB of words drawn from the large English list, one a line.
  awk -v seed=1 'BEGIN{srand(seed)} {w[NR]=$0} END{n=0; while (n < 100000000) {x=w[int(rand()*NR)+1]; print x; n+=length(x)+1}}' "$insane" > "$big"
fi

bench=$build/bench/quorvella-bench
reference=$build/bench/quorvella-reference-bench
export LC_ALL=C.UTF-8

peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; }
mean() { hyperfine -N -w 3 -r "${RUNS:-20}" --export-json "$data/h.json" "$@" >/dev/null 2>&1
         python3 -c "import json;print(' '.join('%.1f'%(r['mean']*1000) for r in json.load(open('$data/h.json'))['results']))"; }

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), $(free -g | awk '/Mem:/{print $2}') GiB"
for file in "$insane" "$big"; do
  size=$(stat -c %s "$file")
  echo
  echo "file: $file ($((size / 1000000)) MB, $(wc -l < "$file") lines)"
  printf '%-12s %10s %10s %8s %12s\n' pattern "wc -l ms" "search ms" ratio "peak MB"
  for pattern in listen '????????' zerosd??; do
    read -r twc tsearch < <(mean "wc -l $file" "$bench $file $pattern")
    mem=$(peak "$bench" "$file" "$pattern")
    printf '%-12s %10s %10s %8s %12s\n' "$pattern" "$twc" "$tsearch" \
      "$(python3 -c "print('%.2f'%($tsearch/$twc))")" "$(python3 -c "print('%.1f'%($mem/1024))")"
  done
done

echo
echo "literal routines (the search as first written: whole file in memory, every line"
echo "and word held, the position-by-position scan for every word) on the 100 MB file:"
for pattern in listen; do
  read -r tref tsearch < <(RUNS=3 mean "$reference $big $pattern" "$bench $big $pattern")
  printf '%-12s literal %8s ms   search %8s ms   speed-up %6sx   peak MB literal %s\n' "$pattern" "$tref" "$tsearch" \
    "$(python3 -c "print('%.0f'%($tref/$tsearch))")" "$(python3 -c "print('%.0f'%($(peak "$reference" "$big" "$pattern")/1024))")"
done

echo
echo "the window (offscreen): from starting a search to its results painted, beside the core search"
for pattern in listen '????????'; do
  "$build/bench/quorvella-window-bench" "$insane" "$pattern" 2>/dev/null
done

echo
echo "5,000,000 different 8-letter words, \"????????\" in the window (offscreen, LANG=en_US.UTF-8):"
echo "from Go to the list laid out and painted; peak RSS of the window's process; longest gap between turns of its events"
many=$data/words-5m.txt
if [[ ! -s $many ]]; then
  # i * 1000000007 + 12345 modulo 26^8 written in base 26: 5,000,000 different words (the factor is prime to 26).
  awk 'BEGIN{m=26^8; for (i=0; i<5000000; i++) {x=(i*1000000007+12345)%m; s=""; for (j=0; j<8; j++) {s=s sprintf("%c",97+x%26); x=int(x/26)} print s}}' > "$many"
fi
printf 'wc -l %s: %s ms\n' "$many" "$(mean "wc -l $many")"
for run in 1 2 3; do
  env -u LC_ALL LANG=en_US.UTF-8 "$build/bench/quorvella-window-bench" --live "$many" '????????' 2>/dev/null
done
