#!/usr/bin/env bash
# Mailing labels in a real terminal: a file of two names made through the
# keys and stored, M with the set-up as it stands, non-stop printing to a
# printer file, and the bytes that reach the file.
#
# usage: bash labels_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: labels_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

PRINTER="$WORK_DIR/out.prn"
start_pane "$BIN --printer '$PRINTER'; echo exit=\$?"

pass_title
wait_at 23 49 "SELECT BY LETTER:"

# Two names made and stored, as M asks.
create_names "Ann Adams|1 Elm St|Springfield 40201" "Bob Baker|2 Oak Ave|Shelbyville 40202"

# The set-up as it stands: LINES TO USE 1234, H 6, one across, W passed over.
tm send-keys -t T M
wait_at 8 56 "LABEL SET-UP"
wait_at 10 66 "A:NAMES"
wait_at 8 2 " 1"
for ((n = 0; n < 8; n++)); do tm send-keys -t T Enter; sleep 0.05; done
wait_at 18 48 "P - PRINT 1 LETTER/LABEL & STOP"
tm send-keys -t T N
wait_at 15 49 "M - MAILING LABELS"
wait_at 8 2 "  "

tm send-keys -t T X
wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
tm send-keys -t T Space
wait_history '^exit=0$'

[[ -f "$PRINTER" ]] || fail "nothing reached the printer file"
expected="$WORK_DIR/expected.prn"
printf 'Ann Adams\r\n1 Elm St\r\nSpringfield 40201\r\n\r\n\r\n\r\nBob Baker\r\n2 Oak Ave\r\nShelbyville 40202\r\n\r\n\r\n\r\n' >"$expected"
cmp "$PRINTER" "$expected" || {
  echo "--- printed:"
  od -c "$PRINTER"
  fail "the printer file does not hold the two labels"
}

echo "PASS"
