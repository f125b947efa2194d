#!/usr/bin/env bash
# The program in a real terminal: the title picture, the main screen with
# the primary menu, the advanced menu and back, the exit screen, and a
# terminal given back in its normal mode.
#
# usage: bash menu_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: menu_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

# The wrapper shows the status and the terminal's modes after the program.
start_pane "$BIN; echo exit=\$?; stty -a"

pass_title
wait_at 2 7 "ORVANEL          Version 2.11"
wait_at 1 1 "┌"
wait_at 1 80 "┐"
wait_at 7 1 "├"
wait_at 7 45 "┤"
wait_at 7 47 "├"
wait_at 7 80 "┤"
# The last cell of the terminal, which curses draws in a way of its own.
wait_at 25 80 "┘"
wait_at 6 14 "NAME EDITING AREA"
wait_at 6 56 "MULTI-USE AREA"

# Screen #1, the primary menu: row and text at column 49.
primary_menu=(
  "8|D - DISPLAY  ┐"
  "9|R - RETRIEVE ├ DISK FILE(S)"
  "10|S - STORE    ┘"
  "12|E - EDIT FILE"
  "13|C - CREATE NEW FILE"
  "15|M - MAILING LABELS ┐"
  "16|F - FORM LETTERS   ├ PRINT"
  "17|Q - QUICK MANUAL   ┘"
  "19|A - ADVANCED FEATURES"
  "21|X - EXIT PROGRAM"
)
check_primary_menu() {
  local entry
  for entry in "${primary_menu[@]}"; do
    wait_at "${entry%%|*}" 49 "${entry#*|}"
  done
}
check_primary_menu
wait_at 23 49 "SELECT BY LETTER:"
expect_colours 2 "ORVANEL" 37 40

tm send-keys -t T A
wait_at 6 52 "ADVANCED FEATURES MENU"
wait_at 8 49 "R - READ NAMES IN FROM"
wait_at 20 49 "P - EXIT TO PRIMARY MENU"

# Esc and x sent together while the program waits are Alt-X, which the menu
# ignores; then Esc alone leaves the advanced menu and x ends the program.
tm send-keys -t T Escape x
sleep 0.3
wait_at 6 52 "ADVANCED FEATURES MENU"
escape
wait_at 8 49 "D - DISPLAY"
screen | grep -q "ADVANCED FEATURES MENU" && fail "Esc did not leave the advanced menu"
tm send-keys -t T x
wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
wait_at 22 26 " PRESS <Space> FOR DOS PROMPT "
expect_colours 22 " PRESS <Space> FOR DOS PROMPT " 30 47

tm send-keys -t T Space
wait_history '^exit=[0-9]+$'
history | grep -qx "exit=0" || fail "the program did not end with status 0"
# Back on the normal screen: the program's screen is gone, and the modes
# are cooked again (canonical input, echo).
wait_history '(^| )icanon( |$)'
screen | grep -q "THANKS FOR SUPPORTING" && fail "the exit screen stayed on the normal screen"
history | grep -Eq '(^| )-icanon( |$)' && fail "the terminal was left without canonical input"
history | grep -Eq '(^| )echo( |$)' || fail "the terminal was left without echo"

echo "PASS"
