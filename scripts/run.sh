#!/usr/bin/env bash
# Sets up, builds and starts Quorvella. It opens in the current folder when that
# holds a dict.txt; otherwise in a folder of the build whose dict.txt is the
# system's English word list.
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" run
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target quorvella
app="$root/build/app/quorvella"
if [[ -f "$here/dict.txt" ]]; then
  cd "$here"
else
  mkdir -p "$root/build/run"
  cp -f "$(readlink -f /usr/share/dict/words)" "$root/build/run/dict.txt"
  cd "$root/build/run"
fi
exec "$app"
