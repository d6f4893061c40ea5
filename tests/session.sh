# Shared parts of the real-window session tests; sourced, not run.
# Each start_* starts one piece of a desktop session in $work and waits until
# it is ready; everything started is stopped again on exit.

work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The session's own home and runtime folders, so nothing of the machine's is used.
export HOME="$work/session-home" XDG_RUNTIME_DIR="$work/runtime"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_SESSION_TYPE XDG_CURRENT_DESKTOP
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# Waits until a command succeeds, for at most $1 seconds.
until_ok() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || { echo "timed out waiting for: $*" >&2; return 1; }
    sleep 0.05
  done
}

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  until_ok 20 test -s "$work/display"
  export DISPLAY=":$(cat "$work/display")"
  unset WAYLAND_DISPLAY
}

# Openbox runs its start-up command once it manages windows.
start_openbox() {
  openbox --sm-disable --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
  pids+=($!)
  until_ok 20 test -e "$work/openbox-ready"
}

# Weston on no hardware, drawing in memory so screenshots can be taken.
start_weston() {
  local socket=quorvella-test
  weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --idle-time=0 \
    --socket="$socket" --debug >"$work/weston.log" 2>&1 &
  pids+=($!)
  until_ok 20 test -S "$XDG_RUNTIME_DIR/$socket"
  export WAYLAND_DISPLAY=$socket
  unset DISPLAY
}

# A session bus with the accessibility bus switched on, as a screen reader does.
start_accessibility_bus() {
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
  pids+=($!)
  until_ok 20 test -s "$work/bus"
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
  dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
}

# Starts the program in folder $2 with the rest of the arguments as environment.
start_app() {
  local app=$1 dir=$2; shift 2
  (cd "$dir" && exec env "$@" "$app") >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
}

atspi() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi_driver.py" "$@"; }
