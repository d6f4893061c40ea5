#!/usr/bin/env bash
# Installs the Debian packages a task needs, skipping those already there.
# Usage: scripts/deps.sh build|test|run|bench ...
set -euo pipefail

build=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libicu-dev libxcb1-dev scdoc)
declare -A sets=(
  [build]="${build[*]}"
  [test]="${build[*]} scowl tmux libgtest-dev clang libclang-rt-14-dev xvfb xauth xdotool xclip x11-utils imagemagick desktop-file-utils appstream dpkg-dev file lintian man-db groff-base openbox weston qt6-wayland dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 bash-completion zsh fish"
  [run]="${build[*]} wamerican scowl qt6-wayland libqt6svg6"
  [bench]="${build[*]} wamerican wamerican-insane scowl wfrench wngerman hyperfine time xvfb valgrind"
)

wanted=()
for set in "$@"; do
  [[ -n "${sets[$set]:-}" ]] || { echo "deps.sh: unknown set '$set'" >&2; exit 2; }
  read -r -a pkgs <<<"${sets[$set]}"
  wanted+=("${pkgs[@]}")
done

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
