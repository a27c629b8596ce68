#!/usr/bin/env bash
# The editing forms driven from the main window on a demo package under a virtual X server:
# each form is opened, photographed, one value is changed and saved, the form is opened again,
# and after the program is restarted every form is opened and photographed once more.
# usage: forms_end_to_end.sh BIN_DIR WORK_DIR      exit 77 = skipped (no Xvfb or xdotool)
set -euo pipefail
bin=$1
work=$2
source "$(dirname "$0")/../common/x_session.sh"
require_x_tools
prepare_app "$bin" "$work"
start_display "$work" 1400x1000

gone() { # waits until no visible window matches
  for _ in $(seq 100); do
    "$xdotool" search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
shot() { [ -x "$import" ] && "$import" -window root "$work/$1.png" 2>/dev/null || true; }
keys() { "$xdotool" windowfocus --sync "$1"; shift; "$xdotool" key --clearmodifiers "$@"; }
typein() { "$xdotool" windowfocus --sync "$1"; "$xdotool" type --delay 25 "$2"; }
click() { "$xdotool" mousemove --window "$1" "$2" "$3" click 1; }

start() {
  start_app "$work"
  local login
  login=$(wait_window '^会员登录$') || fail "no login window"
  typein "$login" "$code"
  "$xdotool" key Return
  main=$(wait_window '^MIRDANE（上报端）--') || fail "no main window"
  sleep 0.5
}
quit() {
  keys "$main" Escape
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$app_pid" || fail "the program ended with status $?"
  app_pid=
}
# open FORM-TITLE X Y: clicks the main window's button and waits for the form and its data.
open() {
  click "$main" "$2" "$3"
  form=$(wait_window "$1") || fail "form $1 did not open"
  sleep 1.2
}
close_form() {
  keys "$form" Escape
  sleep 0.5
  # A failing parameter check shows its report on closing; Esc closes that too.
  if "$xdotool" search --onlyvisible --name '^错误提示$' >/dev/null 2>&1; then "$xdotool" key Escape; fi
  gone "$1" || fail "form $1 did not close"
}

start
echo "== first run: one edit per form"
open '^会员信息编辑$' 290 284; shot cust-before
keys "$form" space ctrl+a; typein "$form" "江苏省苏州市新地址99号"; keys "$form" Return; sleep 0.8
close_form '^会员信息编辑$'
open '^会员信息编辑$' 290 284; shot cust-reopened; close_form '^会员信息编辑$'

open '^联系人信息$' 530 284; shot link-before
keys "$form" space ctrl+a; typein "$form" "徐伟新"; keys "$form" Return; sleep 0.8
close_form '^联系人信息$'
open '^联系人信息$' 530 284; shot link-reopened; close_form '^联系人信息$'

open '^经济运行参数' 186 435; shot param-before
keys "$form" space shift+Tab ctrl+a; typein "$form" "262.5"; keys "$form" Return; sleep 0.8
close_form '^经济运行参数'
open '^经济运行参数' 186 435; shot param-reopened; close_form '^经济运行参数'

open '^产品产销存数据' 394 435; shot product-before
keys "$form" Down Down Down; sleep 0.3
keys "$form" space ctrl+a; typein "$form" "3310"; keys "$form" Return; sleep 0.8
close_form '^产品产销存数据'
open '^产品产销存数据' 394 435; keys "$form" Down Down Down; sleep 0.3; shot product-reopened
close_form '^产品产销存数据'

click "$main" 626 435
form=$(wait_window '^其它重大事项') || fail "the other major items form did not open"
sleep 0.8
click "$form" 150 22; sleep 0.5; shot status-categories
"$xdotool" key Return; sleep 1; shot status-before
keys "$form" Insert
edit=$(wait_window '^重大投资项目$') || fail "no edit window"
sleep 0.5
click "$edit" 150 52; "$xdotool" type --delay 25 "测试项目"; shot status-edit
"$xdotool" key Return; sleep 0.8
keys "$edit" Escape; gone '^重大投资项目$' || fail "edit window did not close"
sleep 0.5; shot status-saved
close_form '^其它重大事项'
quit

echo "== after a restart"
start
open '^会员信息编辑$' 290 284; shot cust-restarted; close_form '^会员信息编辑$'
open '^联系人信息$' 530 284; shot link-restarted; close_form '^联系人信息$'
open '^经济运行参数' 186 435; shot param-restarted; close_form '^经济运行参数'
open '^产品产销存数据' 394 435; keys "$form" Down Down Down; sleep 0.3; shot product-restarted
close_form '^产品产销存数据'
click "$main" 626 435
form=$(wait_window '^其它重大事项') || fail "the other major items form did not open"
sleep 0.8
click "$form" 150 22; sleep 0.5; "$xdotool" key Return; sleep 1; shot status-restarted
close_form '^其它重大事项'
quit
echo "ok: screenshots in $work"
