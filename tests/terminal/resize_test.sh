#!/usr/bin/env bash
# A terminal smaller than 80 x 25: the program shows a notice and waits,
# keys typed meanwhile are dropped, and the screen comes back whole once the
# terminal is large enough.
#
# usage: bash resize_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: resize_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

# A settings file, so that no first-run question comes in between.
printf '%-14s%-14s%-14s%-14sA:\r\n' " 0" " 7" " 0" " 0" >"$WORK_DIR/KIV.DEF"
start_pane "$BIN; echo exit=\$?" 60 20

wait_at 1 1 "Please enlarge this window to at least 80 x 25"
# This key would end the title picture if it reached the program.
tm send-keys -t T q
sleep 0.2
tm resize-window -t T -x 80 -y 25
wait_at 24 31 "Press <Spacebar> to Continue"
wait_at 7 28 "ORVANEL"

tm send-keys -t T Space
wait_at 21 49 "X - EXIT PROGRAM"

# Too narrow now; X would end the program if it got through.
tm resize-window -t T -x 70 -y 30
wait_at 1 1 "Please enlarge this window to at least 80 x 25"
tm send-keys -t T x
sleep 0.2
tm resize-window -t T -x 100 -y 30
main_screen=(
  "1|1|┌"
  "1|80|┐"
  "2|7|ORVANEL          Version 2.11"
  "6|14|NAME EDITING AREA"
  "6|56|MULTI-USE AREA"
  "7|47|├"
  "8|49|D - DISPLAY  ┐"
  "21|49|X - EXIT PROGRAM"
  "23|49|SELECT BY LETTER:"
  "25|80|┘"
)
for entry in "${main_screen[@]}"; do
  IFS='|' read -r row column text <<<"$entry"
  wait_at "$row" "$column" "$text"
done
screen | grep -q "Please enlarge" && fail "the notice stayed on the screen"

# The program still takes keys.
tm send-keys -t T x
wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
tm send-keys -t T Space
wait_history '^exit=[0-9]+$'
history | grep -qx "exit=0" || fail "the program did not end with status 0"

echo "PASS"
