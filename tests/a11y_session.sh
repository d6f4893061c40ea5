#!/usr/bin/env bash
# The window as a screen reader meets it, over the accessibility bus (AT-SPI),
# on X11 or natively on Wayland (weston): the frame named by its caption, every
# control by role and name, the information text and the results as list
# items, a search made through the field's text and Go's action, and the error
# box's text. Usage: a11y_session.sh x11|wayland PROGRAM [SCREENSHOT]
set -euo pipefail
platform=$1
app=$(realpath "$2")
shot=${3:+$(realpath -m "$3")}
source "$(dirname "$0")/session.sh"

case $platform in
  x11) start_xvfb ;;
  wayland) start_weston ;;
  *) echo "unknown platform $platform" >&2; exit 2 ;;
esac
start_accessibility_bus

mkdir "$work/run"
printf 'Silent\nlisten\ntinsel\nother\nENLIST listens\n' >"$work/run/dict.txt"
qpa=xcb
[[ $platform == wayland ]] && qpa=wayland
start_app "$app" "$work/run" QT_QPA_PLATFORM=$qpa

atspi controls "The Quorvella Team"
# The layout rule on the outer size: with whatever frame there is, the list
# keeps its place and margins in a 400 x 400 window.
read -r x y w h < <(atspi extents Results)
[[ "$x $y $w $h" == "15 60 345 280" ]] || { echo "FAILED: the list is at $x $y, $w x $h"; exit 1; }
echo "ok: the list at 15 60, 345 x 280"
atspi search Listen enlist listen silent tinsel

if [[ -n $shot && $platform == wayland ]]; then
  (cd "$work" && weston-screenshooter >/dev/null 2>&1)
  mv "$work"/wayland-screenshot-*.png "$shot"
fi

mv "$work/run/dict.txt" "$work/run/gone.txt"
# The reason after the file name is the system's own, in the user's language.
atspi error "Cannot open file \"$work/run/dict.txt\". "
if ! kill -0 "$app_pid" 2>/dev/null; then echo "FAILED: the program ended"; cat "$work/app.log"; exit 1; fi
echo "accessibility ($platform): passed"
