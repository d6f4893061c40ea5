#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root, and checks that
# the program, its desktop entry, icon and AppStream record are where they
# belong and pass their validators.
set -euo pipefail
build=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
dpkg-deb -x "$deb" "$scratch/root"

fail=0
check() { if "$@"; then echo "ok: ${*: -1}"; else echo "FAILED: $*"; fail=1; fi; }
id=org.quorvella.Quorvella
check test -x "$scratch/root/usr/bin/quorvella"
check test -f "$scratch/root/usr/share/applications/$id.desktop"
check test -f "$scratch/root/usr/share/icons/hicolor/scalable/apps/$id.svg"
check test -f "$scratch/root/usr/share/metainfo/$id.metainfo.xml"
for size in 16 24 32 48 64 128 256; do
  check test -f "$scratch/root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done

echo "desktop-file-validate:"
check desktop-file-validate "$scratch/root/usr/share/applications/$id.desktop"
echo "appstreamcli validate:"
check appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/$id.metainfo.xml"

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
# Shells group the window under its menu entry by the window's class.
check grep -qx 'StartupWMClass=Quorvella' "$scratch/root/usr/share/applications/$id.desktop"
exit $fail
