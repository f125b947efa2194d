#!/usr/bin/env bash
# The real program killed (SIGKILL) at random moments while names are added
# and stored, again and again on one file. After every kill the file, read
# by a reader that shares nothing with the program (name_file_check.py),
# holds every name the program had shown as added, with a valid stored
# index or one marked bad; the next program loads it and goes on adding.
# KILL_TEST_SEED repeats a run; the seed is printed.
#
# usage: bash kill_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: kill_test.sh PATH-TO-ORVANEL}")
CHECK="$(cd "$(dirname "$0")" && pwd)/name_file_check.py"
source "$(dirname "$0")/lib.sh"
command -v python3 >/dev/null || fail "python3 is needed to read the file independently"

ROUNDS=8
seed=${KILL_TEST_SEED:-$$}
RANDOM=$seed
echo "seed $seed"

# A settings file, so that no first-run question comes in between.
printf '%-14s%-14s%-14s%-14sA:\r\n' " 0" " 7" " 0" " 0" >"$WORK_DIR/KIV.DEF"

# A fresh server and pane for each program; the pane's process is the
# program itself, so that the kill reaches it and nothing else.
new_program() {
  tm kill-server 2>/dev/null
  local end=$((SECONDS + DEADLINE_SECONDS))
  while tm has-session 2>/dev/null; do
    ((SECONDS < end)) || fail "the old tmux server did not stop"
    sleep 0.05
  done
  start_pane "exec '$BIN'"
  pass_title
  wait_at 23 49 "SELECT BY LETTER:"
  program=$(tm display-message -p -t T '#{pane_pid}')
}

counter() { printf '(%04d)' "$1"; }

acknowledged=()
count=0 # live names in the file
for ((round = 1; round <= ROUNDS; round++)); do
  new_program
  if ((round == 1)); then
    tm send-keys -t T C
    wait_at 24 50 "NEW FILE: A:"
    type_line "NAMES.KIV"
  else
    tm send-keys -t T R
    wait_at 24 50 "FILE NAME: A:"
    type_line "NAMES.KIV"
    wait_at 21 9 "File Loaded - Press E to Edit"
    tm send-keys -t T E
    wait_at 20 3 "F1 Add New Name(s)"
    tm send-keys -t T F1
  fi
  wait_at 18 2 "$(counter $((count + 1)))"

  for ((k = 1; k <= 1 + RANDOM % 4; k++)); do
    name="Round $round Name $k"
    add_name "$name" "$k Kill St" "Town ST 1$round$k"
    count=$((count + 1))
    wait_at 18 2 "$(counter $((count + 1)))"
    acknowledged+=("$name")
    if ((RANDOM % 3 == 0)); then
      escape
      escape
      wait_at 23 49 "SELECT BY LETTER:"
      tm send-keys -t T S
      wait_at 21 17 "Index Stored"
      tm send-keys -t T E
      wait_at 20 3 "F1 Add New Name(s)"
      tm send-keys -t T F1
      wait_at 18 2 "$(counter $((count + 1)))"
    fi
  done

  # The kill, a few milliseconds into the next piece of work: a name that
  # is being written, or a store.
  if ((RANDOM % 2 == 0)); then
    add_name "Round $round Unfinished" "9 Kill St"
  else
    tm send-keys -t T Escape
    sleep 0.3
    tm send-keys -t T Escape
    sleep 0.3
    tm send-keys -t T S
  fi
  sleep "0.0$((RANDOM % 10))"
  kill -KILL "$program" 2>/dev/null
  end=$((SECONDS + DEADLINE_SECONDS))
  until [[ $(tm display-message -p -t T '#{pane_dead}') == 1 ]]; do
    ((SECONDS < end)) || fail "the killed program's pane is still alive"
    sleep 0.05
  done

  verdict=$(python3 "$CHECK" "$WORK_DIR/NAMES.KIV" "${acknowledged[@]}") || fail "after kill $round: $verdict"
  echo "after kill $round: $verdict"
  count=$(sed -n 's/^ok: \([0-9]*\) names.*/\1/p' <<<"$verdict")
done

# The program itself loads what is left, every name counted.
new_program
tm send-keys -t T R
wait_at 24 50 "FILE NAME: A:"
type_line "NAMES.KIV"
wait_at 21 9 "File Loaded - Press E to Edit"
wait_at 23 15 "$(printf '%7d RECORDS' "$count")"

echo "PASS: $ROUNDS kills, ${#acknowledged[@]} names acknowledged, $count in the file"
