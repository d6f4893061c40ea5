#!/usr/bin/env bash
# The list tests that compare what screen readers are told, run where a
# screen reader could listen: an X server and the accessibility bus switched
# on. Usage: list_view_a11y.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/session.sh"
start_xvfb
start_accessibility_bus
# Both directions, left to right and right to left; a filter that matches
# nothing would pass silently, so the count of tests run is checked too.
status=0
out=$(QUORVELLA_TEST_PLATFORM=xcb QUORVELLA_ACCESSIBILITY_BUS=1 "$program" \
  --gtest_filter='*/AgainstQt.TellsScreenReadersWhatQtTells/*') || status=$?
echo "$out"
[[ $status -eq 0 ]] && grep -q '^\[  PASSED  \] 2 tests\.' <<<"$out"
