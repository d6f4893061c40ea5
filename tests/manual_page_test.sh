#!/usr/bin/env bash
# The manual page renders with man without a warning, and names every option
# the program's --help names.
set -euo pipefail
page=$1 app=$2
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || { echo "FAILED: man reports: $warnings"; exit 1; }
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | col -b)
fail=0
for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES; do
  grep -qx "$section" <<<"$text" || { echo "FAILED: no section $section"; fail=1; }
done
for option in $("$app" --help | grep -oE -- '--[a-z-]+' | sort -u); do
  grep -q -- "$option" <<<"$text" || { echo "FAILED: $option is not in the manual page"; fail=1; }
done
[[ $fail -eq 0 ]] && echo "ok: the manual page renders and names every option"
exit $fail
