#!/usr/bin/env bash
# Keys in the name editor as tmux sends them, with TERM naming a terminal
# whose description lists other sequences (xterm-256color: Home and End as
# Esc O H / Esc O F) or none at all (vt100: no Home, End, PgUp, PgDn, Ins,
# Del, F5 and up). Home, End, PgDn, PgUp and Del do their work and no edit
# is lost; Alt-q, which arrives as Esc and q together, changes no name and
# ends nothing.
#
# usage: bash terminal_keys_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: terminal_keys_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

# The cursor's row and column (from 1).
wait_cursor() {
  local want="$1 $2" end=$((SECONDS + DEADLINE_SECONDS)) seen
  until seen=$(tm display -p -t T '#{e|+:#{cursor_y},1} #{e|+:#{cursor_x},1}') && [[ $seen == "$want" ]]; do
    ((SECONDS < end)) || fail "expected the cursor at $want, not $seen"
    sleep 0.05
  done
}

for term in xterm-256color vt100; do
  tm kill-server 2>/dev/null
  rm -f "$WORK_DIR/NAMES"
  start_pane "env TERM=$term $BIN; echo exit=\$?"
  pass_title
  wait_at 23 49 "SELECT BY LETTER:"
  create_names "Ann Lee|1 Elm St" "Bob Roe|2 Oak Av"

  tm send-keys -t T E
  wait_at 8 14 "Ann Lee"
  wait_at 20 3 "F1 Add New Name(s)"
  wait_cursor 8 14
  # ADD1 typed over, then End: the cursor goes to CODE (keeping its
  # place in the field), the change stays.
  tm send-keys -t T Down
  wait_cursor 9 14
  tm send-keys -t T -l "999"
  wait_at 9 14 "999lm St"
  tm send-keys -t T End
  wait_cursor 16 17
  wait_at 9 14 "999lm St"
  wait_at 20 3 "F1 Add New Name(s)"
  tm send-keys -t T Home
  wait_cursor 8 17
  tm send-keys -t T DC
  wait_at 8 14 "AnnLee "
  # Alt-q: nothing typed, the editor stays.
  tm send-keys -t T M-q
  tm send-keys -t T Right
  wait_cursor 8 18
  wait_at 8 14 "AnnLee "
  wait_at 20 3 "F1 Add New Name(s)"
  # The next name, and back: both changes were written.
  tm send-keys -t T NPage
  wait_at 8 14 "Bob Roe"
  tm send-keys -t T PPage
  wait_at 8 14 "AnnLee "
  wait_at 9 14 "999lm St"

  # Adding: Alt-q neither drops the name typed nor types over it.
  tm send-keys -t T F1
  wait_at 24 2 " F2  Duplicate Line  │ Esc  Done Adding"
  tm send-keys -t T -l "Cy Cole"
  wait_at 8 14 "Cy Cole"
  tm send-keys -t T M-q
  tm send-keys -t T -l "s"
  wait_at 8 14 "Cy Coles"
  wait_at 24 2 " F2  Duplicate Line  │ Esc  Done Adding"
  for _ in 1 2 3 4 5 6 7 8 9; do tm send-keys -t T Enter; done
  wait_at 18 2 "(0004)"
  escape
  wait_at 20 3 "F1 Add New Name(s)"
  escape
  wait_at 23 49 "SELECT BY LETTER:"
  tm send-keys -t T S
  wait_at 21 17 "Index Stored"
  tm send-keys -t T X
  wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
  tm send-keys -t T Space
  wait_history '^exit=[0-9]+$'
  history | grep -qx "exit=0" || fail "$term: the program did not end with status 0"
  for line in "AnnLee" "999lm St" "Bob Roe" "Cy Coles"; do
    grep -qaF "$line" "$WORK_DIR/NAMES" || fail "$term: \"$line\" is not in the file"
  done
  grep -qaF "Ann Lee" "$WORK_DIR/NAMES" && fail "$term: the NAME changed by Del was not written"
done
echo "PASS"
