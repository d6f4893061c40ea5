#!/usr/bin/env bash
# The program keeps no settings and writes no files: started with an empty
# home folder and configuration folder, it searches, chooses a word list in
# the Open dialog, opens and cancels the dialog again, and is closed by the
# window manager; both folders are still empty afterwards.
set -euo pipefail
app=$(realpath "$1")
source "$(dirname "$0")/session.sh"

start_xvfb
start_openbox
start_accessibility_bus
mkdir "$work/run" "$work/home" "$work/config"
printf 'silent\nlisten\n' >"$work/run/dict.txt"
printf 'tinsel\nenlist\n' >"$work/run/other.txt"
start_app "$app" "$work/run" QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="$work/config"

failed() { echo "FAILED: $*"; cat "$work/app.log"; exit 1; }
until_ok 20 xdotool search --name '^The Quorvella Team$'
win=$(xdotool search --name '^The Quorvella Team$' | head -1)
xdotool windowactivate --sync "$win"
xdotool type --delay 20 'listen'
xdotool key Return
until_ok 20 test "$(xdotool getwindowname "$win")" = dict.txt

# The Open dialog: a file chosen by typing its name (a word is typed, so it is
# searched at once), then the dialog opened again and cancelled.
read -r ox oy ow oh < <(atspi extents Open)
open_dialog() {
  xdotool windowactivate --sync "$win"
  xdotool mousemove --window "$win" $((ox + ow / 2)) $((oy + oh / 2)) click 1
  until_ok 20 xdotool search --onlyvisible --name '^Open$'
  xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Open$' | head -1)"
}
open_dialog
xdotool type --delay 10 "$work/run/other.txt"
xdotool key Return
until_ok 20 test "$(xdotool getwindowname "$win")" = "$work/run/other.txt"
atspi lines enlist tinsel
open_dialog
xdotool key Escape
until_ok 20 bash -c "! xdotool search --onlyvisible --name '^Open$'"

# Closed by the window manager, as a person closes it.
xdotool windowactivate --sync "$win"
xdotool key alt+F4
until_ok 20 bash -c "! kill -0 $app_pid" || failed "the program did not end"

left=$(find "$work/home" "$work/config" -mindepth 1)
[[ -z $left ]] || failed "files written: $left"
echo "ok: home and configuration folders still empty after start, search, Open dialog and quit"
