#!/usr/bin/env bash
# End-to-end run of the program under a virtual X server, as a member uses it:
#   1. start, the login window appears; Esc ends the program and no main window ever shows;
#   2. start, type a wrong code and Enter: the login window stays; type a demo member's code and Enter:
#      the main window shows with the title "MIRDANE（上报端）--" and the reporting item's name;
#      Esc ends the program; the package then holds only that member's rows (and rows without a
#      member) and passes the engine's integrity check.
# Screenshots of both windows land in WORK_DIR for a look.
# usage: end_to_end.sh BIN_DIR WORK_DIR      exit 77 = skipped (no Xvfb or xdotool)
set -euo pipefail
bin=$1
work=$2
xvfb=${MIRDANE_XVFB:-$(command -v Xvfb || true)}
xdotool=${MIRDANE_XDOTOOL:-$(command -v xdotool || true)}
import=${MIRDANE_IMPORT:-$(command -v import || true)}
if [ ! -x "$xvfb" ] || [ ! -x "$xdotool" ]; then
  echo "skipped: Xvfb or xdotool is not installed"
  exit 77
fi
for tool in mirdane make-demo-package package-probe; do
  [ -x "$bin/$tool" ] || { echo "missing $bin/$tool (build it first)"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work/app"
cp "$bin/mirdane" "$work/app/"
"$bin/make-demo-package" "$work/app/ZELM.DB3" >"$work/members.txt"
code=$(head -n 1 "$work/members.txt" | cut -f 1)
cust=$(head -n 1 "$work/members.txt" | cut -f 2)
echo "member: code $code, CustCode $cust"

# A display of our own; Xvfb tells its number through the descriptor.
exec 3>"$work/display"
"$xvfb" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

fail() { echo "FAIL: $*"; exit 1; }

# The id of a visible window whose title matches the pattern, waiting up to $2 seconds.
wait_window() {
  local pattern=$1 seconds=$2 id
  for _ in $(seq $((seconds * 10))); do
    id=$("$xdotool" search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

snapshot() {
  [ -x "$import" ] && "$import" -window "$1" "$work/$2" 2>/dev/null || true
}

start_app() {
  (cd "$work/app" && exec ./mirdane) >>"$work/app.log" 2>&1 &
  app_pid=$!
}

# Waits up to $1 seconds for the program to end; fails when a main window shows meanwhile.
wait_exit_without_main() {
  for _ in $(seq $(($1 * 10))); do
    "$xdotool" search --onlyvisible --name '^MIRDANE（上报端）--' >/dev/null 2>&1 && fail "a main window showed"
    kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid"; return $?; }
    sleep 0.1
  done
  fail "the program did not end"
}

# 1. Cancel.
start_app
login=$(wait_window '^会员登录$' 20) || fail "no login window"
snapshot "$login" login.png
geometry=$("$xdotool" getwindowgeometry "$login" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "550x389" ] || fail "login window is $geometry, not 550x389"
"$xdotool" windowfocus --sync "$login"
"$xdotool" key --clearmodifiers Escape
wait_exit_without_main 10 || fail "cancel ended with status $?"
app_pid=
echo "ok: cancel ends the program without a main window"

# 2. A wrong code, then the member's code.
start_app
login=$(wait_window '^会员登录$' 20) || fail "no login window"
"$xdotool" windowfocus --sync "$login"
"$xdotool" type --delay 20 "NOT-A-MEMBER"
"$xdotool" key Return
sleep 1
"$xdotool" search --onlyvisible --name '^MIRDANE（上报端）--' >/dev/null 2>&1 && fail "a wrong code logged in"
kill -0 "$app_pid" || fail "the program ended after a wrong code"
"$xdotool" windowfocus --sync "$login"
"$xdotool" type --delay 20 "  $code "
"$xdotool" key Return
main=$(wait_window '^MIRDANE（上报端）--' 60) || fail "no main window after the login"
title=$("$xdotool" getwindowname "$main")
geometry=$("$xdotool" getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')
sleep 0.5
snapshot "$main" main.png
[ "$geometry" = "800x600" ] || fail "main window is $geometry, not 800x600"
"$xdotool" search --onlyvisible --name '^会员登录$' >/dev/null 2>&1 && fail "the login window is still shown"
"$xdotool" windowfocus --sync "$main"
"$xdotool" key Escape
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Esc did not close the main window"
wait "$app_pid" || fail "the program ended with status $?"
app_pid=

"$bin/package-probe" "$work/app/ZELM.DB3" >"$work/probe.txt" || fail "the package cannot be read"
cat "$work/probe.txt"
item=$(sed -n 's/^item //p' "$work/probe.txt")
[ "$title" = "MIRDANE（上报端）--$item" ] || fail "main window title \"$title\""
grep -qx 'integrity ok' "$work/probe.txt" || fail "integrity check"
while read -r table codes; do
  case $table in integrity|item) continue ;; esac
  for c in ${codes//,/ }; do
    [ "$c" = "$cust" ] || [ "$c" = NULL ] || [ "$c" = - ] || fail "$table still holds member $c"
  done
done <"$work/probe.txt"
grep -q "^Rept_Cust_Info $cust\$" "$work/probe.txt" || fail "the member's own row is gone"
[ -f "$work/app/cnfg/mirdane.ini" ] || fail "no settings file in cnfg"
echo "ok: login shows \"$title\" and leaves the member's rows only"
echo "screenshots: $work/login.png $work/main.png"
