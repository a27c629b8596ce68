#!/usr/bin/env bash
# End-to-end run of the program under a virtual X server, as a member uses it:
#   1. start, the login window appears; Esc ends the program and no main window ever shows;
#   2. start, type a wrong code and Enter: the login window stays; type a demo member's code and Enter:
#      the main window shows with the title "MIRDANE（上报端）--" and the reporting item's name;
#      Esc ends the program; the package then holds only that member's rows (and rows without a
#      member) and passes the engine's integrity check;
#   3. in between, the contacts form's Ctrl+F for a text no contact holds shows a box saying so.
# Screenshots of both windows land in WORK_DIR for a look.
# usage: end_to_end.sh BIN_DIR WORK_DIR      exit 77 = skipped (no Xvfb or xdotool)
set -euo pipefail
bin=$1
work=$2
source "$(dirname "$0")/../common/x_session.sh"
require_x_tools
[ -x "$bin/package-probe" ] || { echo "missing $bin/package-probe (build it first)"; exit 1; }
prepare_app "$bin" "$work"
echo "member: code $code, CustCode $cust"
start_display "$work" 1280x1024

snapshot() {
  [ -x "$import" ] && "$import" -window "$1" "$work/$2" 2>/dev/null || true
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
start_app "$work"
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
start_app "$work"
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

# 3. In the contacts form, Ctrl+F for a text no contact holds says so in a box. The form loads
# its rows a moment after it shows; until then a search has no rows to miss, so it is tried again.
"$xdotool" mousemove --window "$main" 530 284 click 1
form=$(wait_window '^联系人信息$' 20) || fail "the contacts form did not open"
box=
for _ in $(seq 10); do
  sleep 1
  "$xdotool" mousemove --window "$form" 300 60 click 1
  "$xdotool" key --clearmodifiers ctrl+f
  find=$(wait_window '^查找\.\.\.$' 10) || fail "Ctrl+F opened no find dialog"
  "$xdotool" windowfocus --sync "$find"
  "$xdotool" type --delay 20 "NO-SUCH-CONTACT"
  "$xdotool" key Return
  box=$(wait_window '^系统提示$' 3) && break
  "$xdotool" key Escape
done
[ -n "$box" ] || fail "a search without a hit showed nothing"
snapshot "$box" find-miss.png
"$xdotool" windowfocus --sync "$box"
"$xdotool" key Return
"$xdotool" windowfocus --sync "$find"
"$xdotool" key Escape
"$xdotool" windowfocus --sync "$form"
"$xdotool" key Escape
for _ in $(seq 50); do "$xdotool" search --onlyvisible --name '^联系人信息$' >/dev/null 2>&1 || break; sleep 0.1; done
"$xdotool" search --onlyvisible --name '^联系人信息$' >/dev/null 2>&1 && fail "the contacts form did not close"
echo "ok: a search without a hit says so"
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
echo "screenshots: $work/login.png $work/main.png $work/find-miss.png"
