#!/usr/bin/env bash
# The table of command lines (tests/command_line_test.py) with an X server for
# the ones that open the window. Takes the program and its window's library.
set -euo pipefail
app=$(realpath "$1")
window_library=$(realpath "$2")
source "$(dirname "$0")/session.sh"
start_xvfb
# A client for the whole run: the X server resets whenever its last client leaves.
start_openbox
/usr/bin/python3 "$(dirname "$0")/command_line_test.py" "$app" "$work/cases" "$window_library"
