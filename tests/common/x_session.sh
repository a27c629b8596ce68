# Sourced by the end-to-end scripts: a demo package next to the program, a virtual X server
# of our own and the helpers that wait for windows. The caller sets `set -euo pipefail`.
# Tools: MIRDANE_XVFB, MIRDANE_XDOTOOL and MIRDANE_IMPORT override the ones on the PATH.

xvfb=${MIRDANE_XVFB:-$(command -v Xvfb || true)}
xdotool=${MIRDANE_XDOTOOL:-$(command -v xdotool || true)}
import=${MIRDANE_IMPORT:-$(command -v import || true)}
app_pid=

fail() { echo "FAIL: $*"; exit 1; }

# Exits with 77 ("skipped") when the virtual display cannot be driven.
require_x_tools() {
  if [ ! -x "$xvfb" ] || [ ! -x "$xdotool" ]; then
    echo "skipped: Xvfb or xdotool is not installed"
    exit 77
  fi
}

# prepare_app BIN WORK: a fresh WORK/app holding the program and a demo package; sets `code`
# (the first member's credit code) and `cust` (its CustCode).
prepare_app() {
  local bin=$1 work=$2 tool
  for tool in mirdane make-demo-package; do
    [ -x "$bin/$tool" ] || { echo "missing $bin/$tool (build it first)"; exit 1; }
  done
  rm -rf "$work"
  mkdir -p "$work/app"
  cp "$bin/mirdane" "$work/app/"
  "$bin/make-demo-package" "$work/app/ZELM.DB3" >"$work/members.txt"
  code=$(head -n 1 "$work/members.txt" | cut -f 1)
  cust=$(head -n 1 "$work/members.txt" | cut -f 2)
}

# start_display WORK SIZE: starts the X server (Xvfb tells its number through the descriptor)
# and points the program at it; on exit the program, if still running, and the server end.
start_display() {
  local work=$1 size=$2
  exec 3>"$work/display"
  "$xvfb" -displayfd 3 -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  trap 'stop_display' EXIT
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$work/display")
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
}

stop_display() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}

# start_app WORK: runs the program in WORK/app in the background; its id is in `app_pid`.
start_app() {
  (cd "$1/app" && exec ./mirdane) >>"$1/app.log" 2>&1 &
  app_pid=$!
}

# wait_window PATTERN [SECONDS]: prints the id of a visible window whose title matches,
# waiting up to SECONDS (20 unless told).
wait_window() {
  local pattern=$1 seconds=${2:-20} id
  for _ in $(seq $((seconds * 10))); do
    id=$("$xdotool" search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
