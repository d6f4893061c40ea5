#!/usr/bin/env bash
# A person's session in a real X window: start the program beside a dict.txt,
# type a word, press Enter, open the list's context menu, choose "Copy All" and
# read the clipboard. With a second argument, also saves a screenshot there.
set -euo pipefail
app=$(realpath "$1")
shot=${2:-}

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits until a command succeeds, for at most $1 seconds.
until_ok() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || { echo "timed out waiting for: $*" >&2; return 1; }
    sleep 0.1
  done
}

printf 'Silent\nlisten\ntinsel\nother\nENLIST listens\n' > "$work/dict.txt"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
until_ok 20 test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

(cd "$work" && exec "$app") 2>"$work/app.log" &
pids+=($!)

until_ok 20 xdotool search --name '^The Quorvella Team$'
win=$(xdotool search --name '^The Quorvella Team$' | head -1)
until_ok 10 xdotool windowfocus --sync "$win"

xdotool type --delay 30 'Listen'
xdotool key Return
until_ok 20 test "$(xdotool getwindowname "$win")" = dict.txt

# Sizes follow the scale factor, if one is set (high-density screens).
scale=${QT_SCALE_FACTOR:-1}
menus() { xdotool search --onlyvisible --class quorvella | wc -l; }

# The keyboard's menu key opens the list's menu too; Escape closes it.
xdotool mousemove --window "$win" $((60 * scale)) $((86 * scale)) click 1
xdotool key Menu
until_ok 10 test "$(menus)" -ge 2
xdotool key Escape
until_ok 10 test "$(menus)" -eq 1

# The list starts 60 pixels down; a right click there opens its menu.
xdotool mousemove --window "$win" $((120 * scale)) $((120 * scale)) click 3
until_ok 10 test "$(menus)" -ge 2
xdotool key Down Down Return

printf 'enlist\r\nlisten\r\nsilent\r\ntinsel\r\n' > "$work/expected"
copied() { xclip -o -selection clipboard > "$work/clipboard" 2>/dev/null && cmp -s "$work/expected" "$work/clipboard"; }
if ! until_ok 10 copied; then
  echo "clipboard holds:"; od -c "$work/clipboard" | head
  cat "$work/app.log"
  exit 1
fi

if [[ -n $shot ]]; then
  # Select a line so the picture shows a selection, with the menu gone.
  xdotool mousemove --window "$win" $((60 * scale)) $((86 * scale)) click 1
  until_ok 10 test "$(menus)" -eq 1
  import -window "$win" "$shot"
fi
echo "end-to-end: copied the four results from the real window"
