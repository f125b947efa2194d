#!/usr/bin/env bash
# A spooler that fails every job, in a real terminal: F5 in the name editor
# and Q at the menu each show PRINTER PROBLEM, and the program goes on.
#
# usage: bash printer_problem_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: printer_problem_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

printf 'QUICK MANUAL @VER\r\nsecond line\r\n' >"$WORK_DIR/KIVQUICK.MAN"
start_pane "$BIN --printer '|false'; echo exit=\$?"

# Waits until TEXT no longer stands at ROW, COLUMN.
wait_gone() {
  local row=$1 column=$2 text=$3 end=$((SECONDS + DEADLINE_SECONDS))
  while [[ "$(text_at "$row" "$column" "${#text}")" == "$text" ]]; do
    ((SECONDS < end)) || fail "\"$text\" stays at row $row, column $column"
    sleep 0.05
  done
}

pass_title
wait_at 23 49 "SELECT BY LETTER:"

# A new file with one name; F5 once adding has ended.
tm send-keys -t T C
wait_at 24 50 "NEW FILE: A:"
type_line "NAMES"
wait_at 18 2 "(0001)"
add_name "Ann Adams" "1 Elm St" "Springfield 40201"
wait_at 18 2 "(0002)"
escape
wait_at 20 3 "F1 Add New Name(s)"
wait_gone 20 18 "PRINTER PROBLEM"
tm send-keys -t T F5
wait_at 20 18 "PRINTER PROBLEM"
wait_at 8 14 "Ann Adams"

# Back at the menu, the index stored (the box gives way to the message of
# the store), then the quick manual.
escape
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T S
wait_at 21 17 "Index Stored"
wait_gone 20 18 "PRINTER PROBLEM"
tm send-keys -t T Q
wait_at 9 54 'PRINT "QUICK-GUIDE"'
tm send-keys -t T Space
wait_at 20 18 "PRINTER PROBLEM"
wait_at 8 49 "D - DISPLAY"

tm send-keys -t T X
wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
tm send-keys -t T Space
wait_history '^exit=0$'

echo "PASS"
