#!/usr/bin/env bash
# Times the shipped command, `quorvella --find PATTERN FILE` (whole processes),
# beside `wc -l` on the same files, and reports the ratio and peak memory, with
# the core search alone (quorvella-bench) beside it; then the window.
# With --loops: only the table of each block loop the processor runs, every
# list shape beside `wc -l` (the AVX2 and portable loops through
# quorvella-bench --loop, on any processor that runs them).
# Usage: bench/run.sh [build-dir] [--loops]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
only_loops=${2:-}
scripts/deps.sh bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=(quorvella quorvella-bench)
[[ $only_loops == --loops ]] || targets+=(quorvella-reference-bench quorvella-window-bench)
cmake --build "$build" --target "${targets[@]}" >/dev/null

data=${BENCH_DATA:-/tmp/quorvella-bench}
mkdir -p "$data"
insane=/usr/share/dict/american-english-insane
big=$data/words-100mb.txt
if [[ ! -s $big ]]; then
  # About 100 MB of words drawn from the large English list, one a line.
  awk -v seed=1 'BEGIN{srand(seed)} {w[NR]=$0} END{n=0; while (n < 100000000) {x=w[int(rand()*NR)+1]; print x; n+=length(x)+1}}' "$insane" > "$big"
fi

program=$build/app/quorvella
bench=$build/bench/quorvella-bench
reference=$build/bench/quorvella-reference-bench
export LC_ALL=C.UTF-8

# Exit status 1 (no word found) is not a failure here.
peak() { { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null || true; } | tail -1; }
mean() { hyperfine -N -i -w 3 -r "${RUNS:-20}" --export-json "$data/h.json" "$@" >/dev/null 2>&1
         python3 -c "import json;print(' '.join('%.1f'%(r['median']*1000) for r in json.load(open('$data/h.json'))['results']))"; }

# The lists people use, each about 100 MB (one line of 200 MB for the last):
# plain English, French with accents (UTF-8), English with a tab before every
# word, with a tab after every word (as spreadsheet exports leave), with a tab
# and a space after, with a count after each word (a space or a tab between
# the columns), and English words on one line separated by spaces.
french=$data/french-100mb.txt
german=$data/german-100mb.txt
crlf=$data/crlf-100mb.txt
tabs=$data/tabs-100mb.txt
tabend=$data/tabend-100mb.txt
tabspace=$data/tabspace-100mb.txt
count=$data/count-100mb.txt
tabcount=$data/tabcount-100mb.txt
line=$data/line-200mb.txt
[[ -s $french ]] || { while [[ $(stat -c %s "$french" 2>/dev/null || echo 0) -lt 100000000 ]]; do cat /usr/share/dict/french >> "$french"; done; }
[[ -s $german ]] || { while [[ $(stat -c %s "$german" 2>/dev/null || echo 0) -lt 100000000 ]]; do cat /usr/share/dict/ngerman >> "$german"; done; }
[[ -s $crlf ]] || sed 's/$/\r/' "$big" > "$crlf"
[[ -s $tabs ]] || sed 's/^/\t/' "$big" > "$tabs"
[[ -s $tabend ]] || sed 's/$/\t/' "$big" > "$tabend"
[[ -s $tabspace ]] || sed 's/$/\t /' "$big" > "$tabspace"
# Cut to 100 MB at a line's end.
# awk stops by itself: a reader closing the pipe early would fail the script.
columns() { LC_ALL=C awk -v seed=3 -v sep="$1" 'BEGIN{srand(seed)} {s=$0 sep int(rand()*100000); n+=length(s)+1; if (n > 100000000) exit; print s}' "$big"; }
[[ -s $count ]] || columns ' ' > "$count"
[[ -s $tabcount ]] || columns '\t' > "$tabcount"
[[ -s $line ]] || awk -v seed=2 'BEGIN{srand(seed)} {w[NR]=$0} END{n=0; while (n < 200000000) {x=w[int(rand()*NR)+1]; printf "%s ", x; n+=length(x)+1} printf "\n"}' "$insane" > "$line"
# Shapes that once cost memory: 1 GiB of zero bytes (sparse), and 600 MB of words on one line.
zeros=$data/zeros-1g.txt
long=$data/line-600mb.txt
[[ -s $zeros ]] || truncate -s 1G "$zeros"
[[ -s $long ]] || { for _ in 1 2 3; do cat "$line"; done > "$long"; }

# One row: the three commands in one hyperfine run, medians; then the peak
# memory of the shipped command. The ratio is --find's against wc -l.
row() {
  local file=$1 pattern=$2 twc tfind tbench mem
  read -r twc tfind tbench < <(mean "wc -l $file" "$program --find $pattern $file" "$bench $file $pattern")
  mem=$(peak "$program" --find "$pattern" "$file")
  printf '%-28s %-10s %9s %9s %7s %8s %9s\n' "$(basename "$file")" "$pattern" "$twc" "$tfind" \
    "$(python3 -c "print('%.2f'%($tfind/$twc))")" "$(python3 -c "print('%.1f'%($mem/1024))")" "$tbench"
}

cpu() { grep -m1 "^$1[[:space:]]*:" /proc/cpuinfo | cut -d: -f2- | xargs; }
echo "machine: $(nproc) cores, $(free -g | awk '/Mem:/{print $2}') GiB"
echo "processor: $(cpu vendor_id), $(cpu 'model name'), family $(cpu 'cpu family') model $(cpu model);" \
  "AVX-512: $(grep -qw avx512bw /proc/cpuinfo && echo yes || echo no); block loop: $("$bench" --build)"
echo

# Each loop the processor runs, best first: every list shape, the search
# beside `wc -l` in one hyperfine call (medians), and --groups beside
# `LC_ALL=C sort -u`. The best loop's rows time
# the shipped command; the others the same search through quorvella-bench.
loops() {
  local names=(portable AVX2 AVX-512) best loop file pattern twc tsearch search
  case $("$bench" --build) in AVX-512) best=2 ;; AVX2) best=1 ;; *) best=0 ;; esac
  for ((loop = best; loop >= 0; loop--)); do
    echo "${names[$loop]} block loop"
    printf '%-44s %9s %9s %7s\n' "search" "wc -l ms" "search ms" ratio
    for row in "$big listen" "$tabend listen" "$tabspace listen" "$tabcount listen" "$tabs listen" \
               "$crlf listen" "$german listen" "$french crâne" "$big ????????" \
               "$big --within notelay" "$big --within retain?s" "$big --within retainsd"; do
      read -r file pattern letters <<<"$row"
      mode=--find
      if [[ -n $letters ]]; then mode=--within pattern=$letters; fi
      if ((loop == best)); then search="$program $mode $pattern $file"
      elif [[ $mode == --within ]]; then search="$bench --loop $loop --within $file $pattern"
      else search="$bench --loop $loop $file $pattern"; fi
      read -r twc tsearch < <(mean "wc -l $file" "$search")
      printf '%-44s %9s %9s %7s\n' "$mode $pattern $(basename "$file")" "$twc" "$tsearch" \
        "$(python3 -c "print('%.2f'%($tsearch/$twc))")"
    done
    # The sets of anagrams, beside `LC_ALL=C sort -u` of the same list.
    if ((loop == best)); then search="$program --groups $insane"; else search="$bench --loop $loop --groups $insane"; fi
    read -r twc tsearch < <(RUNS=10 mean "env LC_ALL=C sort -u $insane" "$search")
    printf '%-44s %9s %9s %7s\n' "--groups $(basename "$insane") (sort -u ms)" "$twc" "$tsearch" \
      "$(python3 -c "print('%.2f'%($tsearch/$twc))")"
    echo
  done
}
loops
[[ $only_loops == --loops ]] && exit 0
printf '%-28s %-10s %9s %9s %7s %8s %9s\n' file pattern "wc -l ms" "--find ms" ratio "peak MB" "bench ms"
empty=$data/empty.txt
: > "$empty"
row "$empty" x
row "$insane" listen
row "$insane" '????????'
row "$big" listen
row "$big" '????????'
row "$big" 'zerosd??'
row "$french" crâne
row "$tabs" listen
row "$tabend" listen
row "$tabspace" listen
row "$count" listen
row "$tabcount" listen
row "$tabend" '????????'
row "$line" listen
row "$zeros" listen
RUNS=5 row "$long" listen

echo
echo "the searches beyond one word, as users run them (the shipped program, whole processes), beside a"
echo "yardstick command on the same file: medians; peak memory of the search"
app=$program
# One row: the yardstick and the search in one hyperfine run, then the search's peak memory.
searchrow() {
  local label=$1 yardstick=$2 search=$3 tref tsearch mem
  read -r tref tsearch < <(mean "$yardstick" "$search")
  mem=$(peak sh -c "$search")
  printf '%-52s %9s %10s %7s %8s\n' "$label" "$tref" "$tsearch" \
    "$(python3 -c "print('%.2f'%($tsearch/$tref))")" "$(python3 -c "print('%.1f'%($mem/1024))")"
}
printf '%-52s %9s %10s %7s %8s\n' "search (yardstick)" "ref ms" "search ms" ratio "peak MB"
searchrow "--find listen 100mb (wc -l)" "wc -l $big" "$app --find listen $big"
searchrow "--within notelay 100mb (wc -l)" "wc -l $big" "$app --within notelay $big"
searchrow "--within retain?s 100mb (wc -l)" "wc -l $big" "$app --within retain?s $big"
searchrow "--within retains 100mb (wc -l)" "wc -l $big" "$app --within retains $big"
searchrow "--within retainsd 100mb (wc -l)" "wc -l $big" "$app --within retainsd $big"
searchrow "--within 'nastier?' 100mb (wc -l)" "wc -l $big" "$app --within nastier? $big"
searchrow "--groups insane (LC_ALL=C sort -u)" "env LC_ALL=C sort -u $insane" "$app --groups $insane"
RUNS=3 searchrow "--groups 100mb (LC_ALL=C sort -u)" "env LC_ALL=C sort -u $big" "$app --groups $big"
phrase="'astronomer lines' --min-length 3"
searchrow "--phrases $phrase insane, all" "$app --version" "sh -c \"$app --phrases $phrase $insane >/dev/null\""
searchrow "--phrases $phrase insane, | head -1" "$app --version" "sh -c \"$app --phrases $phrase $insane | head -1\""
searchrow "--phrases 'quick brown fox jumps' 4 words of 3+ insane" "$app --version" "sh -c \"$app --phrases 'quick brown fox jumps' --max-words 4 --min-length 3 $insane >/dev/null\""
# A phrase of 40 letters with up to 6 words has more phrases than anyone reads:
# how soon the first five come and the reader's leaving ends it, and what a run
# interrupted after 20 s printed and held at most.
forty="'the rain in spain stays mainly in the plain today' --max-words 6"
searchrow "--phrases 40 letters, 6 words insane, | head -5" "$app --version" "sh -c \"$app --phrases $forty $insane | head -5\""
for p in "$forty" "'the quick brown fox jumps over the lazy dog' --max-words 6"; do
  eval "set -- $p"
  lines=$(/usr/bin/time -o "$data/time.txt" -f "%M" timeout -s INT 20 "$app" --phrases "$@" "$insane" | wc -l || true)
  mem=$(tail -1 "$data/time.txt")
  echo "--phrases $p insane, Ctrl+C after 20 s: $lines phrases, peak $(python3 -c "print('%.1f'%($mem/1024))") MB"
done
# Blanks: three in a short phrase (tens of millions of phrases), and four in a
# phrase of 60 characters, the whole search (no phrase of 3 words exists).
searchrow "--phrases 'listen???' insane, | head -1" "$app --version" "sh -c \"$app --phrases 'listen???' $insane | head -1\""
sixty="'the quick brown fox jumps over the lazy dog while morse codes hummed ????'"
RUNS=3 searchrow "--phrases 60 characters, 4 blanks, insane, all" "$app --version" "sh -c \"$app --phrases $sixty $insane >/dev/null\""
# One batch of billions of phrases (every string of a and b up to 16
# letters, a phrase of 16 of each, two words): the first comes at once, and a
# run interrupted after 20 s held no more than a bounded slice of the batch.
ab16=$data/ab16.txt
[[ -s $ab16 ]] || python3 -c '
import itertools, sys
sys.stdout.write("".join("".join(t) + "\n" for n in range(1, 17) for t in itertools.product("ab", repeat=n)))' > "$ab16"
ab="$(printf 'a%.0s' {1..16})$(printf 'b%.0s' {1..16}) --max-words 2 --min-length 1"
searchrow "--phrases a16b16 2 words ab16, | head -1" "$app --version" "sh -c \"$app --phrases $ab $ab16 | head -1\""
lines=$(/usr/bin/time -o "$data/time.txt" -f "%M" timeout -s INT 20 "$app" --phrases $ab "$ab16" | wc -l || true)
mem=$(tail -1 "$data/time.txt")
echo "--phrases a16b16 2 words ab16, Ctrl+C after 20 s: $lines phrases, peak $(python3 -c "print('%.1f'%($mem/1024))") MB"

echo
echo "the longest patterns: 60,000 words of 255 CJK characters (46 MB), a pattern of 3 characters"
echo "and one of 255 (a rearrangement of one of the words), each as --find:"
cjk=$data/cjk255-46mb.txt
[[ -s $cjk ]] || python3 -c '
import random, sys
r = random.Random(7)
sys.stdout.write("".join("".join(chr(r.randrange(0x4E00, 0x9FFF)) for _ in range(255)) + "\n" for _ in range(60000)))' > "$cjk"
cjkshort=$(head -c 9 "$cjk")
cjklong=$(sed -n 124p "$cjk" | python3 -c 'import random, sys; w = list(sys.stdin.read().strip()); random.Random(7).shuffle(w); print("".join(w))')
read -r t3 t255 < <(mean "$program --find $cjkshort $cjk" "$program --find $cjklong $cjk")
printf '3 characters %8s ms   255 characters %8s ms   ratio %5s\n' "$t3" "$t255" "$(python3 -c "print('%.2f'%($t255/$t3))")"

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

echo
echo "the window: from the program's start to its first paint on Xvfb, beside a dict.txt"
bench/window_start.sh "$program"
