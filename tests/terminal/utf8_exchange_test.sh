#!/usr/bin/env bash
# Names exchanged with today's programs in a real terminal: a UTF-8
# comma-separated file read in (the character the code page lacks counted
# on the screen), written out in UTF-8 and as vCards, then, in a second run
# with --text cp437, written out in code page 437; a bad --text refused.
#
# usage: bash utf8_exchange_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: utf8_exchange_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

# Zoë Ångström, Straße 1, S€ren: € has no code page 437 form, nor a near one.
printf 'Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m,Stra\xc3\x9fe 1,S\xe2\x82\xacren\n' >"$WORK_DIR/people.csv"

# Checks that FILE holds exactly the bytes printf makes of FORMAT.
expect_bytes() {
  local file=$1 expected="$WORK_DIR/expected"
  printf "$2" >"$expected"
  cmp "$WORK_DIR/$file" "$expected" || {
    echo "--- $file:"
    od -c "$WORK_DIR/$file"
    fail "$file does not hold the expected bytes"
  }
}

# Writes every name out from the advanced menu: the file, its type, and the
# lines (none for V, whose set-up passes LINES TO WRITE over).
write_out() {
  local file=$1 type=$2 lines=${3:-}
  tm send-keys -t T W
  wait_at 8 52 "WRITE NAMES TO NEW FILE"
  type_line "$file"
  wait_at 18 48 "A  ASCII items: \"Name\",\"City\"<cr>"
  type_line "$type"
  wait_at 12 67 "Y"
  tm send-keys -t T Enter
  if [[ -n "$lines" ]]; then
    wait_at 19 48 "Using the numbers (1-9) shown"
    type_line "$lines"
  fi
  wait_at 19 57 "DELETE AFTER"
  tm send-keys -t T Enter
  wait_at 21 13 "WRITE NAMES COMPLETED"
  wait_at 23 15 "      1 RECORDS "
}

leave() {
  tm send-keys -t T P
  wait_at 23 49 "SELECT BY LETTER:"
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
type_line "EXCH"
wait_at 18 2 "(0001)"
escape
wait_at 23 49 "SELECT BY LETTER:"

tm send-keys -t T A
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T R
wait_at 8 49 "READ NAMES IN FROM ANOTHER FILE"
type_line "PEOPLE.CSV"
type_line "A"
wait_at 19 48 "Using the numbers (1-9) shown"
type_line "123 "
wait_at 21 13 "READ NAMES COMPLETED"
wait_at 22 13 " 1 NAME READ IN UTF-8"
wait_at 24 13 " 1 CHARACTER NOT KEPT"
wait_at 23 15 "      1 RECORDS "

# Store, look at the name as the editor shows it, and write it out.
tm send-keys -t T P
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T S
wait_at 21 17 "Index Stored"
tm send-keys -t T E
wait_at 8 14 "Zoë Ångström"
wait_at 9 14 "Straße 1"
wait_at 10 14 "S?ren"
escape
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T A
wait_at 23 49 "SELECT BY LETTER:"
write_out "OUT.CSV" "A" "123  "
write_out "PEOPLE.VCF" "V"
write_out "SHEET.CSV" "H"
leave

expect_bytes OUT.CSV '"Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m","Stra\xc3\x9fe 1","S?ren"\r\n'
expect_bytes SHEET.CSV '\xef\xbb\xbfNAME,ADD1,ADD2,ADD3,DEAR,PHONE,MISC 1,MISC 2,CODE\r\nZo\xc3\xab \xc3\x85ngstr\xc3\xb6m,Stra\xc3\x9fe 1,S?ren,,,,,,\r\n'
expect_bytes PEOPLE.VCF 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m\r\nN:\xc3\x85ngstr\xc3\xb6m;Zo\xc3\xab;;;\r\nADR:;;Stra\xc3\x9fe 1,S?ren;;;;\r\nEND:VCARD\r\n'

# A second run told to write code page 437.
tm kill-server 2>/dev/null
start_pane "$BIN --text cp437; echo exit=\$?"
pass_title
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T R
wait_at 24 50 "FILE NAME: A:"
type_line "EXCH"
wait_at 23 15 "      1 RECORDS "
tm send-keys -t T A
wait_at 23 49 "SELECT BY LETTER:"
write_out "OUT437.CSV" "A" "123  "
leave
expect_bytes OUT437.CSV '"Zo\x89 \x8fngstr\x94m","Stra\xe1e 1","S?ren"\r\n'

(cd "$WORK_DIR" && "$BIN" --text latin1 </dev/null >/dev/null 2>"$WORK_DIR/err")
status=$?
[[ $status == 2 ]] || fail "--text latin1: status $status, not 2"
grep -q "bad text encoding 'latin1'" "$WORK_DIR/err" || fail "--text latin1: $(cat "$WORK_DIR/err")"

echo "PASS"
