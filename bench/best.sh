#!/usr/bin/env bash
# Times the ranked searches (--best) as users run them (whole processes)
# beside the same searches without --best, in turn round after round
# (bench/paired.py), with the peak memory of each; and the cost of loading
# scowl's lists.
# Usage: bench/best.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/deps.sh bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvella >/dev/null

data=${BENCH_DATA:-/tmp/quorvella-bench}
mkdir -p "$data"
insane=/usr/share/dict/american-english-insane
big=$data/words-100mb.txt
french=$data/french-100mb.txt
# The same lists as bench/run.sh makes.
[[ -s $big ]] || awk -v seed=1 'BEGIN{srand(seed)} {w[NR]=$0} END{n=0; while (n < 100000000) {x=w[int(rand()*NR)+1]; print x; n+=length(x)+1}}' "$insane" > "$big"
[[ -s $french ]] || { while [[ $(stat -c %s "$french" 2>/dev/null || echo 0) -lt 100000000 ]]; do cat /usr/share/dict/french >> "$french"; done; }

app=$build/app/quorvella
export LC_ALL=C.UTF-8
rounds=${RUNS:-9}
peak() { { /usr/bin/time -f "%M" sh -c "$1" 2>&1 >/dev/null || true; } | tail -1; }
pair() {
  echo "== $1"
  python3 bench/paired.py "$rounds" "$2 >/dev/null" "$3 >/dev/null"
  echo "   peak: $(( $(peak "$2") / 1024 )) MB without --best, $(( $(peak "$3") / 1024 )) MB with it"
}

cpu() { grep -m1 "^$1[[:space:]]*:" /proc/cpuinfo | cut -d: -f2- | xargs; }
echo "processor: $(cpu vendor_id), $(cpu 'model name'), family $(cpu 'cpu family') model $(cpu model); $(nproc) cores"
# 16 letters, up to 3 words of at least 3 characters: 5.7 million phrases, and 311,000.
for phrase in astronomerslaite presidentlincoln; do
  pair "--phrases $phrase --min-length 3, insane list" "$app --phrases $phrase --min-length 3 $insane" \
    "$app --phrases $phrase --min-length 3 --best --limit 1000 $insane"
done
for letters in retains 'nastier?'; do
  for list in "$big" "$french"; do
    pair "--within '$letters', $(basename "$list")" "$app --within '$letters' $list" "$app --within '$letters' --best $list"
  done
done
# Loading scowl's lists: what --best adds where the words found are few (a
# rack) and tens of thousands (every letter; ten blanks, every word of ten
# letters or fewer), on Debian's american-english.
english=/usr/share/dict/american-english
for letters in 'retains?' abcdefghijklmnopqrstuvwxyz '??????????'; do
  pair "loading scowl: --within '$letters', american-english" "$app --within '$letters' $english" \
    "$app --within '$letters' --best $english"
done
