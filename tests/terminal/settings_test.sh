#!/usr/bin/env bash
# The settings file in a real terminal: the very first start asks the
# compatibility question (a wrong answer rings the bell), a disk listed with
# no file loaded becomes the drive offered, the exit writes KIV.DEF, and the
# next start goes straight to the title picture and offers that drive.
#
# usage: bash settings_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: settings_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

mkdir "$WORK_DIR/floppy"
printf 'Dear BLANK\r\n' >"$WORK_DIR/floppy/LETTER.TXT"
mkdir "$WORK_DIR/floppy/OLD"
RUN="$BIN --drive B='$WORK_DIR/floppy'; echo exit=\$?"

bell() { tm display-message -p -t T '#{window_bell_flag}'; }

start_first_pane "$RUN"
question=(
  "1|Attention ...."
  "2|Please indicate the level of PC Compatibility your system has:"
  "3| 1 - Nearly 100% (Ex. IBM, Compaq, AST, etc.)"
  "4| 2 - Not 100%    (Ex. Amiga, Sanyo, etc.)"
  "5|Note that response (1) will result in fastest display screens,"
  "6|if you are almost 100% compatible.  If you try (1) and the"
  "7|program appears not to be working, then re-boot and erase the"
  "8|file 'KIV.DEF', then run Kiv again and respond with (2)."
  "10|Type 1 or 2, and <return>"
)
for entry in "${question[@]}"; do
  wait_at "${entry%%|*}" 1 "${entry#*|}"
done
[[ $(bell) == 0 ]] || fail "the bell rang before any answer"

# A wrong answer: the bell, and the question again with the answer gone.
tm send-keys -t T 3
wait_at 10 26 "3"
tm send-keys -t T Enter
end=$((SECONDS + DEADLINE_SECONDS))
until [[ $(bell) == 1 ]]; do
  ((SECONDS < end)) || fail "a wrong answer did not ring the bell"
  sleep 0.05
done
wait_at 10 1 "Type 1 or 2, and <return> "
[[ -e "$WORK_DIR/KIV.DEF" ]] && fail "a wrong answer wrote the settings"

type_line 1
pass_title
wait_at 23 49 "SELECT BY LETTER:"
expected=$(printf '%-14s%-14s%-14s%-14sA:\r\n' " 0" " 7" " 0" " 0" | od -c)
[[ $(od -c <"$WORK_DIR/KIV.DEF") == "$expected" ]] ||
  fail "KIV.DEF after the first start: $(od -c <"$WORK_DIR/KIV.DEF")"

# D, drive B: the whole screen lists it.
tm send-keys -t T D
wait_at 23 49 "ENTER DRIVE TO LIST (A-H):"
tm send-keys -t T b
wait_at 1 1 'B:\'
wait_at 2 1 "LETTER  .TXT      OLD         <DIR>"
wait_history '^ [0-9]+ Bytes free'
wait_at 25 24 "   Press <SPACE BAR> to continue   "
tm send-keys -t T Space
wait_at 23 49 "SELECT BY LETTER:"
wait_at 18 30 "             B:"

tm send-keys -t T x
wait_at 22 26 " PRESS <Space> FOR DOS PROMPT "
tm send-keys -t T Space
wait_history '^exit=[0-9]+$'
history | grep -qx "exit=0" || fail "the first run did not end with status 0"
expected=$(printf '%-14s%-14s%-14s%-14sB:\r\n' " 0" " 7" " 0" " 0" | od -c)
[[ $(od -c <"$WORK_DIR/KIV.DEF") == "$expected" ]] ||
  fail "KIV.DEF after the exit: $(od -c <"$WORK_DIR/KIV.DEF")"
ls "$WORK_DIR" | grep -qv '^\(KIV.DEF\|floppy\)$' && fail "files left behind: $(ls "$WORK_DIR")"

# The second start: no question, the drive offered is B:.
tm kill-server 2>/dev/null
end=$((SECONDS + DEADLINE_SECONDS))
while tm has-session 2>/dev/null; do
  ((SECONDS < end)) || fail "the old tmux server did not stop"
  sleep 0.05
done
start_pane "$RUN"
pass_title
screen | grep -q "Type 1 or 2" && fail "the question was asked again"
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T R
wait_at 24 50 "FILE NAME: B:"
escape
tm send-keys -t T x
wait_at 22 26 " PRESS <Space> FOR DOS PROMPT "
tm send-keys -t T Space
wait_history '^exit=[0-9]+$'
history | grep -qx "exit=0" || fail "the second run did not end with status 0"

echo "PASS"
