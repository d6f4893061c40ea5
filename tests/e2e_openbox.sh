#!/usr/bin/env bash
# A person's session under a window manager (openbox, under Xvfb): the window's
# outer size and centring with the frame openbox reports (_NET_FRAME_EXTENTS),
# the list's margins through resizes, word after word typed with Enter, a right
# click that leaves the focus line alone, a pasted line with its line end,
# Ctrl+Enter, and the window's class and icon. With a second argument, saves a
# screenshot of the framed window there.
set -euo pipefail
app=$(realpath "$1")
shot=${2:+$(realpath -m "$2")}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"

start_xvfb
start_openbox
start_accessibility_bus
mkdir "$work/run"
printf 'Silent\nlisten\ntinsel\nsatin\nstain\nsaint\nantis\nother\nENLIST listens\n' >"$work/run/dict.txt"
start_app "$app" "$work/run" QT_QPA_PLATFORM=xcb

failed() { echo "FAILED: $*"; cat "$work/app.log"; exit 1; }
until_ok 20 xdotool search --name '^The Quorvella Team$'
win=$(xdotool search --name '^The Quorvella Team$' | head -1)

# Outer size and centring, frame included.
extents() { xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9, ]*\)$/\1/p' | tr -d ' '; }
until_ok 10 test -n "$(extents)"
IFS=, read -r left right top bottom <<<"$(extents)"
inner() { xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'; }
outer_is() { read -r x y w h < <(inner); [[ $((w + left + right)) -eq $1 && $((h + top + bottom)) -eq $2 ]]; }
until_ok 10 outer_is 400 400 || failed "outer size $(inner) with frame $left,$right,$top,$bottom"
read -r x y w h < <(inner)
[[ $((x - left)) -eq $(((1024 - 400) / 2)) && $((y - top)) -eq $(((768 - 400) / 2)) ]] ||
  failed "frame at $((x - left)),$((y - top)), not centred"
echo "ok: 400 x 400 outside with the frame $left,$right,$top,$bottom, centred at $((x - left)),$((y - top))"

# The layout rule works on the outer size at start and through every resize.
layout_is() { # outer width, height
  [[ "$(atspi extents Results)" == "15 60 $(($1 - 55)) $(($2 - 120))" ]] &&
    [[ "$(atspi extents Word)" == "144 13 $(($1 - 224)) "* ]] &&
    [[ "$(atspi extents 'Paste word' | cut -d' ' -f1)" == $((144 + $1 - 224 + 10)) ]]
}
until_ok 10 layout_is 400 400 || failed "layout at 400 x 400: list $(atspi extents Results)"
for size in "600 500" "450 640" "400 400"; do
  read -r W H <<<"$size"
  xdotool windowsize "$win" $((W - left - right)) $((H - top - bottom))
  until_ok 10 layout_is "$W" "$H" || failed "layout at $W x $H: list $(atspi extents Results)"
done
echo "ok: the list keeps 15, 60 and its margins of 40 and 60 through resizes"

# A word, Enter, the next word, Enter: the focus is back in the field.
xdotool windowactivate --sync "$win"
xdotool type --delay 20 'Listen'
xdotool key Return
until_ok 20 test "$(xdotool getwindowname "$win")" = dict.txt
atspi lines enlist listen silent tinsel
xdotool key ctrl+a
xdotool type --delay 20 'satin'
xdotool key Return
atspi lines antis saint satin stain
echo "ok: word after word with Enter"

if [[ -n $shot ]]; then
  import -window root "$work/root.png"
  read -r x y w h < <(inner)
  convert "$work/root.png" -crop "$((w + left + right + 40))x$((h + top + bottom + 40))+$((x - left - 20))+$((y - top - 20))" +repage "$shot"
fi

# Left-click row 1, right-click row 3, "Copy Line": row 1 is copied.
menus() { xdotool search --onlyvisible --class quorvella | wc -l; }
read -r cx cy < <(atspi item 1)
xdotool mousemove "$cx" "$cy" click 1
read -r cx cy < <(atspi item 3)
xdotool mousemove "$cx" "$cy" click 3
until_ok 10 test "$(menus)" -ge 2
xdotool key Down Return
until_ok 10 test "$(xclip -o -selection clipboard 2>/dev/null)" = saint ||
  failed "Copy Line after a right click copied '$(xclip -o -selection clipboard)'"
# The menu key too opens the menu on the focus line.
printf 'other' | xclip -selection clipboard 2>/dev/null
xdotool key Menu
until_ok 10 test "$(menus)" -ge 2
xdotool key Down Return
until_ok 10 test "$(xclip -o -selection clipboard 2>/dev/null)" = saint ||
  failed "Copy Line from the menu key copied '$(xclip -o -selection clipboard)'"
echo "ok: a right click and the menu key leave the focus line where it was"

# Pasting a line copied from a terminal takes the word without its line end.
printf 'tinsel\n' | xclip -selection clipboard 2>/dev/null
read -r px py pw ph < <(atspi extents 'Paste word')
xdotool mousemove --window "$win" $((px + pw / 2)) $((py + ph / 2)) click 1
until_ok 10 test "$(atspi field)" = tinsel || failed "the field holds '$(atspi field)' after pasting"
echo "ok: pasted 'tinsel' without its line end"

# Ctrl+Enter does not search; the key after it shows it has been handled.
xdotool mousemove --window "$win" 200 24 click 1
xdotool key End ctrl+Return
xdotool type 'x'
until_ok 10 test "$(atspi field)" = tinselx
atspi lines antis saint satin stain
xdotool key BackSpace Return
atspi lines enlist listen silent tinsel
echo "ok: Ctrl+Enter does not search, Enter does"

# Shells group the window under its menu entry by its class, and show its icon.
class=$(xprop -id "$win" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
entry=$(sed -n 's/^StartupWMClass=//p' "$here/../data/org.quorvella.Quorvella.desktop")
[[ -n $class && $class == "$entry" ]] || failed "window class '$class', desktop entry '$entry'"
xprop -id "$win" _NET_WM_ICON >"$work/icon"
grep -q 'Icon (48 x 48)' "$work/icon" || failed "no 48 x 48 window icon"
echo "ok: window class $class matches the desktop entry; the window has its icon"
echo "openbox session: passed"
