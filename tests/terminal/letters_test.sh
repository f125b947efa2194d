#!/usr/bin/env bash
# Form letters in a real terminal: a file of two names made through the keys
# and stored, a letter written with LF line ends, F with the letter named,
# non-stop printing to a printer file, and the bytes that reach the file.
#
# usage: bash letters_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: letters_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

PRINTER="$WORK_DIR/out.prn"
printf 'Dear BLANK,\nyour card is in the post.\n' >"$WORK_DIR/letter.txt"
start_pane "$BIN --printer '$PRINTER'; echo exit=\$?"

pass_title
wait_at 23 49 "SELECT BY LETTER:"
create_names "Ann Adams|1 Elm St|Springfield 40201||Ann" "Bob Baker|2 Oak Ave|Shelbyville 40202||Bob"

# LINES TO USE 5 (DEAR), the letter named, no form feed.
tm send-keys -t T F
wait_at 8 53 "FORM LETTER SET-UP"
wait_at 10 66 "A:NAMES"
for ((n = 0; n < 3; n++)); do tm send-keys -t T Enter; sleep 0.05; done
type_line "5        "
type_line "letter.txt"
tm send-keys -t T Enter
sleep 0.05
type_line "N"
wait_at 18 48 "P - PRINT 1 LETTER/LABEL & STOP"
tm send-keys -t T N
wait_at 15 49 "M - MAILING LABELS"

tm send-keys -t T X
wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
tm send-keys -t T Space
wait_history '^exit=0$'

[[ -f "$PRINTER" ]] || fail "nothing reached the printer file"
expected="$WORK_DIR/expected.prn"
printf 'Dear Ann,\r\nyour card is in the post.\r\nDear Bob,\r\nyour card is in the post.\r\n' >"$expected"
cmp "$PRINTER" "$expected" || {
  echo "--- printed:"
  od -c "$PRINTER"
  fail "the printer file does not hold the two letters"
}

echo "PASS"
