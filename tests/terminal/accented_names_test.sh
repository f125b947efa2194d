#!/usr/bin/env bash
# File names with accented letters in a real terminal: the terminal sends
# UTF-8, the program holds the PC's characters, and the host's file names
# are UTF-8 again. A file made as "Café" is the host's "CAFé"; a UTF-8
# "müller.kiv" is listed as it is spelled and opens as "MÜLLER.KIV".
#
# usage: bash accented_names_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: accented_names_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

leave() {
  tm send-keys -t T X
  wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
  tm send-keys -t T Space
  wait_history '^exit=0$'
}

start_pane "$BIN; echo exit=\$?"
pass_title
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T C
wait_at 24 50 "NEW FILE: A:"
type_line "Café"
wait_at 18 2 "(0001)"
add_name "Ann Lee" "1 Elm St"
wait_at 18 2 "(0002)"
escape
wait_at 20 3 "F1 Add New Name(s)"
escape
wait_at 23 49 "SELECT BY LETTER:"
# Only a to z are raised in the name the program keeps.
wait_at 18 30 "         A:CAFé"
tm send-keys -t T S
wait_at 21 17 "Index Stored"
leave

# The file takes the name the program keeps, in UTF-8.
[[ -f "$WORK_DIR/CAF"$'\xc3\xa9' ]] || fail "no UTF-8 file CAFé: $(ls "$WORK_DIR" | od -c)"
[[ -z "$(find "$WORK_DIR" -maxdepth 1 -name $'CAF\x82')" ]] || fail "a file named with the code page 437 byte"
mv "$WORK_DIR/CAF"$'\xc3\xa9' "$WORK_DIR/m"$'\xc3\xbc'"ller.kiv"

tm kill-server 2>/dev/null
start_pane "$BIN; echo exit=\$?"
pass_title
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T D
wait_at 23 49 "ENTER DRIVE TO LIST (A-H):"
tm send-keys -t T A
wait_at 1 1 "A:\\"
screen | grep -q "müller  \.kiv" || fail "müller.kiv is not listed as it is spelled"
tm send-keys -t T Space
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T R
wait_at 24 50 "FILE NAME: A:"
type_line "MÜLLER.KIV"
wait_at 23 15 "      1 RECORDS "
wait_at 18 30 "   A:MÜLLER.KIV"
tm send-keys -t T E
wait_at 8 14 "Ann Lee"
escape
wait_at 23 49 "SELECT BY LETTER:"
leave

echo "PASS"
