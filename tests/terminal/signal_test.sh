#!/usr/bin/env bash
# Signals while the program has the terminal: a terminating signal ends it
# with 128 + the signal number, a crash signal keeps its default action, and
# either way the terminal is back on its normal screen in its normal modes.
#
# usage: bash signal_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: signal_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

printf '%-14s%-14s%-14s%-14sA:\r\n' " 0" " 7" " 0" " 0" >"$WORK_DIR/KIV.DEF"

# Signal and the status the shell reports.
cases=(
  "TERM 143"
  "HUP 129"
  "INT 130"
  "ABRT 134"
  "SEGV 139"
  "BUS 135"
  "FPE 136"
)
for entry in "${cases[@]}"; do
  read -r signal expected <<<"$entry"
  tm kill-server 2>/dev/null
  rm -f "$WORK_DIR/pid"
  # The inner shell becomes the program, so its pid is the program's.
  start_pane "ulimit -c 0; sh -c 'echo \$\$ >pid; exec \"$BIN\"'; echo exit=\$?; stty -a"
  wait_at 24 31 "Press <Spacebar> to Continue"
  tm send-keys -t T Space
  wait_at 21 49 "X - EXIT PROGRAM"
  kill -s "$signal" "$(cat "$WORK_DIR/pid")"
  wait_history '^exit=[0-9]+$'
  history | grep -qx "exit=$expected" || fail "SIG$signal: $(history | grep '^exit=') instead of exit=$expected"
  wait_history '(^| )icanon( |$)'
  screen | grep -q "MULTI-USE AREA" && fail "SIG$signal: the program's screen stayed"
  history | grep -Eq '(^| )-(icanon|echo)( |$)' && fail "SIG$signal: the terminal was left in raw mode"
done

echo "PASS"
