#!/usr/bin/env bash
# Times the window from the program's start to its first paint on a bare X
# server (Xvfb), beside a dict.txt, as the median of RUNS runs (default 20).
# Usage: bench/window_start.sh PROGRAM [PROGRAM ...]; several run in turn.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
programs=()
for p in "$@"; do programs+=("$(realpath "$p")"); done
source "$here/../tests/session.sh"
start_xvfb
export QT_QPA_PLATFORM=xcb
cp /usr/share/dict/american-english-insane "$work/dict.txt"
/usr/bin/python3 "$here/window_start.py" "${RUNS:-20}" "$work" "${programs[@]}"
