#!/usr/bin/env bash
# Memory running out at any point, by an operator new preloaded into the
# program that fails from its Nth call on (or at that one call only): the
# program never aborts; it ends with status 1 and a line on stderr (or on
# the unexpected-error screen, code 7), and in a terminal it leaves the
# terminal in its normal modes on its normal screen.
#
# usage: bash memory_test.sh PATH-TO-ORVANEL  (ORVANEL_FAILING_NEW: the
# preloaded library)
set -u
BIN=$(realpath "${1:?usage: memory_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

LIBRARY=${ORVANEL_FAILING_NEW:?the failing operator new library}
OUT="$WORK_DIR/out"
ERR="$WORK_DIR/err"
# A build that is itself instrumented (sanitizers) refuses a preloaded
# allocator; such a build has nothing for this test to check.
if ! LD_PRELOAD=$LIBRARY "$BIN" --version >/dev/null 2>&1; then
  echo "SKIP: the program does not run with $LIBRARY preloaded"
  exit 77
fi
failures=0
problem() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
write_settings

# Key-script mode: every allocation of a whole run, from the first to past
# the last, fails in turn, for good and once.
printf ' X<Enter>' >"$WORK_DIR/exit.keys"
for mode in "for good" once; do
  once=
  [[ $mode == once ]] && once=1
  finished=
  for ((n = 1; n < 100000; n++)); do
    (cd "$WORK_DIR" && env ${once:+FAIL_NEW_ONCE=1} FAIL_NEW_AT=$n LD_PRELOAD="$LIBRARY" \
      "$BIN" --keys exit.keys </dev/null >"$OUT" 2>"$ERR")
    status=$?
    if [[ $status == 0 ]]; then
      # The run needed fewer allocations than n: all of them have failed.
      finished=$n
      break
    fi
    what="keys, allocation $n failing $mode"
    [[ $status == 1 ]] || { problem "$what: status $status, not 1: $(cat "$ERR")"; continue; }
    if [[ -s "$ERR" ]]; then
      grep -qx "orvanel: stopped: out of memory" "$ERR" || problem "$what: stderr $(cat "$ERR")"
    else
      grep -q "\* CODE: 7 " "$OUT" || problem "$what: neither a line on stderr nor code 7: $(cat "$OUT")"
    fi
  done
  [[ -n $finished ]] || problem "keys, failing $mode: the run never passed its allocations"
  ((finished > 20)) || problem "keys, failing $mode: a whole run with $finished allocations"
done

# In a terminal: allocations failing from start-up on, further and further
# in, until the program gets as far as its title picture.
for mode in "for good" once; do
  once=
  [[ $mode == once ]] && once=1
  for ((n = 1; ; n = n * 3 / 2 + 1)); do
    tm kill-server 2>/dev/null
    end=$((SECONDS + DEADLINE_SECONDS))
    while tm has-session 2>/dev/null; do
      ((SECONDS < end)) || fail "the old tmux server did not stop"
      sleep 0.05
    done
    start_pane "env ${once:+FAIL_NEW_ONCE=1} FAIL_NEW_AT=$n LD_PRELOAD='$LIBRARY' '$BIN'; echo exit=\$?; stty -a"
    end=$((SECONDS + DEADLINE_SECONDS))
    until history | grep -q '^exit=' || [[ "$(text_at 24 31 28)" == "Press <Spacebar> to Continue" ]]; do
      ((SECONDS < end)) || fail "terminal, allocation $n failing $mode: neither an end nor the title picture"
      sleep 0.05
    done
    history | grep -q '^exit=' || break
    what="terminal, allocation $n failing $mode"
    history | grep -qx "exit=1" || problem "$what: $(history | grep '^exit=') instead of exit=1"
    wait_history '(^| )icanon( |$)'
    history | grep -Eq '(^| )-(icanon|echo)( |$)' && problem "$what: the terminal was left in raw mode"
    [[ $(tm display -p -t T '#{alternate_on}') == 0 ]] || problem "$what: the alternate screen was not left"
    ((n < 100000)) || fail "$what: the program never got to its title picture"
  done
  ((n > 1)) || problem "terminal, failing $mode: the title picture with every allocation failing"
done

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS"
