#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root, and checks that
# the program, its window library, desktop entry, icon, AppStream record,
# manual page, shell completions, licence and change log are where they
# belong and pass their validators, that the unpacked program searches from
# the terminal and opens its window, and that lintian finds nothing above
# information level.
set -euo pipefail
build=$(realpath "$1")
# The session's scratch folder, removed on exit with the X server started below.
source "$(dirname "$0")/session.sh"
scratch=$work

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
dpkg-deb -x "$deb" "$scratch/root"

fail=0
check() { if "$@"; then echo "ok: ${*: -1}"; else echo "FAILED: $*"; fail=1; fi; }
id=org.quorvella.Quorvella
check test -x "$scratch/root/usr/bin/quorvella"
check test -f "$scratch/root/usr/lib/x86_64-linux-gnu/quorvella/libquorvella-window.so"
check test -f "$scratch/root/usr/share/applications/$id.desktop"
check test -f "$scratch/root/usr/share/icons/hicolor/scalable/apps/$id.svg"
check test -f "$scratch/root/usr/share/metainfo/$id.metainfo.xml"
for size in 16 24 32 48 64 128 256; do
  check test -f "$scratch/root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done

check test -f "$scratch/root/usr/share/man/man1/quorvella.1.gz"
# The shell completions, where Debian's bash-completion, zsh and fish load them from.
check test -f "$scratch/root/usr/share/bash-completion/completions/quorvella"
check test -f "$scratch/root/usr/share/zsh/vendor-completions/_quorvella"
check test -f "$scratch/root/usr/share/fish/vendor_completions.d/quorvella.fish"
check test -f "$scratch/root/usr/share/doc/quorvella/copyright"
check test -f "$scratch/root/usr/share/doc/quorvella/changelog.gz"

# Both modes start from the unpacked layout: the program finds its window
# library relative to itself.
program=$scratch/root/usr/bin/quorvella
mkdir "$scratch/words"
printf 'Silent\nlisten\nother\n' > "$scratch/words/dict.txt"
check test "$(cd "$scratch/words" && "$program" --find listen)" = $'listen\nsilent'
start_xvfb
start_app "$program" "$scratch/words" QT_QPA_PLATFORM=xcb
check until_ok 20 xdotool search --pid "$app_pid" --name '^The Quorvella Team$'

echo "desktop-file-validate:"
check desktop-file-validate "$scratch/root/usr/share/applications/$id.desktop"
echo "appstreamcli validate:"
check appstreamcli validate --pedantic --no-net "$scratch/root/usr/share/metainfo/$id.metainfo.xml"
check grep -q '<project_license>MIT</project_license>' "$scratch/root/usr/share/metainfo/$id.metainfo.xml"
check grep -q '<screenshot type="default">' "$scratch/root/usr/share/metainfo/$id.metainfo.xml"

# Errors and warnings fail; the information tags left are listed.
echo "lintian:"
# Its own temporary files go to the scratch folder: it leaves one behind.
mkdir "$scratch/tmp"
TMPDIR="$scratch/tmp" lintian --allow-root --info --display-level '>=pedantic' "$deb" | tee "$scratch/lintian.txt"
check bash -c "! grep -q '^[EW]:' '$scratch/lintian.txt'"

version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Version: $version"
echo "Depends: $depends"
check test "$version" = 1.0.0.0
for lib in libqt6core6 libqt6widgets6 libqt6gui6; do
  check grep -q "$lib" <<<"$depends"
done
# Native Wayland support is a plugin the libraries' dependencies do not bring.
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
check grep -q qt6-wayland <<<"$recommends"
# --best ranks by the scowl lists when nothing else is given.
check grep -qw scowl <<<"$recommends"
# Shells group the window under its menu entry by the window's class.
check grep -qx 'StartupWMClass=Quorvella' "$scratch/root/usr/share/applications/$id.desktop"
# "Open With" in file managers: the file comes as the argument.
check grep -qx 'Exec=quorvella %f' "$scratch/root/usr/share/applications/$id.desktop"
check grep -qx 'MimeType=text/plain;' "$scratch/root/usr/share/applications/$id.desktop"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
echo "Maintainer: $maintainer"
check test "$maintainer" = 'The Quorvella Team <team@quorvella.org>'
exit $fail
