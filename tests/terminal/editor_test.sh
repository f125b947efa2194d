#!/usr/bin/env bash
# Names in a real terminal: create a file, add two names with the function
# keys, store it, leave; start again, retrieve the file and page through it.
#
# usage: bash editor_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: editor_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"


start_pane "$BIN; echo exit=\$?"
pass_title
wait_at 23 49 "SELECT BY LETTER:"

tm send-keys -t T C
wait_at 24 50 "NEW FILE: A:"
type_line "PEOPLE"
wait_at 24 2 " F2  Duplicate Line  │ Esc  Done Adding"
wait_at 18 2 "(0001)"

# The first name: its NAME, two address lines, and Enter through to line 9.
type_line "Zoe Young"
type_line "1 Elm Street"
type_line "Springfield IL 62704"
for _ in 4 5 6 7 8 9; do tm send-keys -t T Enter; done
wait_at 18 2 "(0002)"
wait_at 20 3 "Zoe Young"

# The second: F2 on line 2 copies the street of the name before.
type_line "Al Brown"
tm send-keys -t T F2
wait_at 9 14 "1 Elm Street"
escape
# Adding ended: the first name in alphabetical order is shown.
wait_at 8 14 "Al Brown"
wait_at 20 3 "F1 Add New Name(s)"
tm send-keys -t T PageDown
wait_at 8 14 "Zoe Young"
escape
wait_at 23 49 "SELECT BY LETTER:"

tm send-keys -t T S
wait_at 21 17 "Index Stored"
tm send-keys -t T X
wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
tm send-keys -t T Space
wait_history '^exit=0$'

# Again, on the same directory: retrieve and page.
tm respawn-pane -k -t T "$BIN; echo second-exit=\$?"
pass_title
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T R
wait_at 24 50 "FILE NAME: A:"
type_line "people"
wait_at 21 9 "File Loaded - Press E to Edit"
wait_at 23 15 "      2 RECORDS "
tm send-keys -t T E
wait_at 8 14 "Al Brown"
wait_at 9 14 "1 Elm Street"
wait_at 18 2 "(0001)"
tm send-keys -t T PageDown
wait_at 8 14 "Zoe Young"
wait_at 10 14 "Springfield IL 62704"
wait_at 18 2 "(0002)"
tm send-keys -t T PageUp
wait_at 8 14 "Al Brown"
escape
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T X
wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
tm send-keys -t T Space
wait_history '^second-exit=0$'
[[ -s "$WORK_DIR/PEOPLE" ]] || fail "no name file PEOPLE"
echo "PASS"
