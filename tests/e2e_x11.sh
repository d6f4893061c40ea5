#!/usr/bin/env bash
# A person's session in a real X window: start the program beside a dict.txt,
# type a word, press Enter, open the list's context menu, choose "Copy All" and
# read the clipboard. With a second argument, also saves a screenshot there.
set -euo pipefail
app=$(realpath "$1")
shot=${2:-}

source "$(dirname "$0")/session.sh"

printf 'Silent\nlisten\ntinsel\nother\nENLIST listens\n' > "$work/dict.txt"

start_xvfb
export QT_QPA_PLATFORM=xcb
start_app "$app" "$work"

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

# A word copied from a program that offers only UTF8_STRING (as terminals do)
# keeps its leading U+FEFF: pasted with "<=" (Shift+Tab from the word field,
# which the click puts the focus in), then searched from the word field, it
# lists both words made of k and U+FEFF.
printf 'k\xef\xbb\xbf\nk\n\xef\xbb\xbfk\n' > "$work/dict.txt"
printf '\xef\xbb\xbfk' | xclip -selection clipboard -i
xdotool mousemove --window "$win" $((150 * scale)) $((20 * scale)) click 1
xdotool key shift+Tab space Tab Return
until_ok 10 test "$(xdotool getwindowname "$win")" = dict.txt
xdotool mousemove --window "$win" $((120 * scale)) $((120 * scale)) click 3
until_ok 10 test "$(menus)" -ge 2
xdotool key Down Down Return
printf '\xef\xbb\xbfk\r\nk\xef\xbb\xbf\r\n' | tr -d '\r' | sort > "$work/expected"
pasted() { xclip -o -selection clipboard 2>/dev/null | tr -d '\r' | sort > "$work/clipboard" && cmp -s "$work/expected" "$work/clipboard"; }
if ! until_ok 10 pasted; then
  echo "after pasting U+FEFF k, the results are:"; od -c "$work/clipboard" | head
  exit 1
fi

# A clipboard whose text starts with NUL pastes as nothing: the field is
# emptied, so the word typed after it is searched alone and finds both words.
printf 'listen\nsilent\n' > "$work/dict.txt"
printf '\0xyz' | xclip -selection clipboard -i
xdotool mousemove --window "$win" $((150 * scale)) $((20 * scale)) click 1
xdotool key shift+Tab space Tab End
xdotool type --delay 30 'listen'
xdotool key Return
printf 'listen\nsilent\n' > "$work/expected"
# Copy All again until the search has ended: the caption names dict.txt all along.
copied_after_nul() {
  xdotool mousemove --window "$win" $((120 * scale)) $((120 * scale)) click 3
  until_ok 10 test "$(menus)" -ge 2
  xdotool key Down Down Return
  until_ok 10 test "$(menus)" -eq 1
  pasted
}
if ! until_ok 10 copied_after_nul; then
  echo "after pasting NUL x y z and typing listen, the results are:"; od -c "$work/clipboard" | head
  exit 1
fi

if [[ -n $shot ]]; then
  # Select a line so the picture shows a selection, with the menu gone.
  xdotool mousemove --window "$win" $((60 * scale)) $((86 * scale)) click 1
  until_ok 10 test "$(menus)" -eq 1
  import -window "$win" "$shot"
fi
echo "end-to-end: copied the four results from the real window; a pasted U+FEFF was kept, a clipboard starting with NUL pasted nothing"
