#!/usr/bin/env bash
# Signals while the program has the terminal: the program ends as killed by
# the signal (the shell shows 128 + its number), a crash signal with its
# default action, and either way the terminal is back on its normal screen
# in its normal modes.
#
# usage: bash signal_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: signal_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

printf '%-14s%-14s%-14s%-14sA:\r\n' " 0" " 7" " 0" " 0" >"$WORK_DIR/KIV.DEF"

command -v python3 >/dev/null || fail "python3 is needed to tell a killed program from one that exits"
# Runs the command and says how it ended, as its parent sees it: killed by
# a signal, or exited with a status (which a program may make 128 + a
# signal's number without being killed); exits as a shell would report it.
cat >"$WORK_DIR/ended.py" <<'EOF_PY'
import subprocess, sys
r = subprocess.call(sys.argv[1:])
print("ended=" + ("by signal %d" % -r if r < 0 else "with status %d" % r), flush=True)
sys.exit(128 - r if r < 0 else r)
EOF_PY

# Signal and the status the shell reports. Every signal that ends a
# program by default and can be caught (but SIGPIPE, which the printer
# ignores, and SIGXFSZ, which the program survives).
cases=(
  "TERM 143"
  "HUP 129"
  "INT 130"
  "ALRM 142"
  "USR1 138"
  "USR2 140"
  "PROF 155"
  "VTALRM 154"
  "ABRT 134"
  "SEGV 139"
  "BUS 135"
  "FPE 136"
  "ILL 132"
  "QUIT 131"
  "TRAP 133"
  "SYS 159"
  "XCPU 152"
)
for entry in "${cases[@]}"; do
  read -r signal expected <<<"$entry"
  tm kill-server 2>/dev/null
  rm -f "$WORK_DIR/pid"
  # The inner shell becomes the program, so its pid is the program's.
  start_pane "ulimit -c 0; python3 ended.py sh -c 'echo \$\$ >pid; exec \"$BIN\"'; echo exit=\$?; stty -a"
  wait_at 24 31 "Press <Spacebar> to Continue"
  tm send-keys -t T Space
  wait_at 21 49 "X - EXIT PROGRAM"
  kill -s "$signal" "$(cat "$WORK_DIR/pid")"
  wait_history '^exit=[0-9]+$'
  history | grep -qx "exit=$expected" || fail "SIG$signal: $(history | grep '^exit=') instead of exit=$expected"
  history | grep -qx "ended=by signal $((expected - 128))" || fail "SIG$signal: $(history | grep '^ended=')"
  wait_history '(^| )icanon( |$)'
  screen | grep -q "MULTI-USE AREA" && fail "SIG$signal: the program's screen stayed"
  [[ $(tm display -p -t T '#{alternate_on}') == 0 ]] || fail "SIG$signal: the alternate screen was not left"
  history | grep -Eq '(^| )-(icanon|echo)( |$)' && fail "SIG$signal: the terminal was left in raw mode"
done

echo "PASS"
