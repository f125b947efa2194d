#!/usr/bin/env bash
# Names exchanged in a real terminal: a comma-separated file with Unix line
# ends (as today's spreadsheets write it) read into a new name file, the
# index stored, the names written out again, and the bytes of that file.
#
# usage: bash exchange_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: exchange_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

printf '%s\n' 'Ann Lee,1 Elm St,"Springfield, IL 62704",555-0101' \
  'Bob Roe,"2 Oak Av, Apt ""B""",Salem OR 97301,' >"$WORK_DIR/people.csv"

start_pane "$BIN; echo exit=\$?"
pass_title
wait_at 23 49 "SELECT BY LETTER:"

# A new, empty name file: Esc on its first blank name leaves the editor.
tm send-keys -t T C
wait_at 24 50 "NEW FILE: A:"
type_line "EXCH"
wait_at 18 2 "(0001)"
escape
wait_at 23 49 "SELECT BY LETTER:"
wait_at 18 30 "         A:EXCH"

# Read the file in: type A, LOAD INTO LINES as it stands (1234).
tm send-keys -t T A
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T R
wait_at 8 49 "READ NAMES IN FROM ANOTHER FILE"
wait_at 8 2 " 1"
type_line "PEOPLE.CSV"
wait_at 18 48 "A  ASCII items: \"Name\",\"City\"<cr>"
type_line "A"
wait_at 19 48 "Using the numbers (1-9) shown"
tm send-keys -t T Enter
wait_at 21 13 "READ NAMES COMPLETED"
wait_at 23 15 "      2 RECORDS "
wait_at 8 2 "  "

# Store, then write every name out with LINES TO WRITE 1234.
tm send-keys -t T P
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T S
wait_at 21 17 "Index Stored"
tm send-keys -t T A
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T W
wait_at 8 52 "WRITE NAMES TO NEW FILE"
type_line "OUT.CSV"
wait_at 18 48 "A  ASCII items: \"Name\",\"City\"<cr>"
tm send-keys -t T Enter
wait_at 12 67 "Y"
tm send-keys -t T Enter
wait_at 18 48 "  OF    2 NAMES    2 SELECTED   "
wait_at 19 48 "Using the numbers (1-9) shown"
type_line "1234 "
wait_at 19 57 "DELETE AFTER"
tm send-keys -t T Enter
wait_at 21 13 "WRITE NAMES COMPLETED"
wait_at 23 15 "      2 RECORDS "

tm send-keys -t T P
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T X
wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
tm send-keys -t T Space
wait_history '^exit=0$'

[[ -f "$WORK_DIR/OUT.CSV" ]] || fail "no OUT.CSV was written"
expected="$WORK_DIR/expected.csv"
printf '"Ann Lee","1 Elm St","Springfield, IL 62704","555-0101"\r\n"Bob Roe","2 Oak Av, Apt ""B""","Salem OR 97301",""\r\n' >"$expected"
cmp "$WORK_DIR/OUT.CSV" "$expected" || {
  echo "--- written:"
  od -c "$WORK_DIR/OUT.CSV"
  fail "OUT.CSV does not hold the two names"
}

echo "PASS"
