#!/usr/bin/env bash
# The real program at the edges of its world: drives mapped to a folder that
# is missing or to a plain file, printer targets that cannot print (a
# folder, /dev/full, a FIFO nobody reads, a command that ends at once), and
# the terminal made too small in the middle of typing a name. Each gives
# its box or notice, the program goes on and ends normally, and the names
# typed are in the file, read by a reader that shares nothing with it.
#
# usage: bash edges_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: edges_test.sh PATH-TO-ORVANEL}")
CHECK="$(cd "$(dirname "$0")" && pwd)/name_file_check.py"
source "$(dirname "$0")/lib.sh"
command -v python3 >/dev/null || fail "python3 is needed to read the file independently"

printf '%-14s%-14s%-14s%-14sA:\r\n' " 0" " 7" " 0" " 0" >"$WORK_DIR/KIV.DEF"

new_program() {
  tm kill-server 2>/dev/null
  local end=$((SECONDS + DEADLINE_SECONDS))
  while tm has-session 2>/dev/null; do
    ((SECONDS < end)) || fail "the old tmux server did not stop"
    sleep 0.05
  done
  start_pane "$1; echo exit=\$?" "${2:-80}" "${3:-25}"
}

# Ends the program from the menu and checks that it ended well.
exit_program() {
  tm send-keys -t T X
  wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
  tm send-keys -t T Space
  wait_history '^exit=[0-9]+$'
  history | grep -qx "exit=0" || fail "$1: the program did not end with status 0"
}

# Waits until the text is anywhere on the screen.
wait_screen() {
  local end=$((SECONDS + DEADLINE_SECONDS))
  until screen | grep -qF -- "$1"; do
    ((SECONDS < end)) || fail "expected \"$1\" on the screen"
    sleep 0.05
  done
}

# --- drives -------------------------------------------------------------------
touch "$WORK_DIR/a-file"
new_program "'$BIN' --drive B='$WORK_DIR/missing' --drive C='$WORK_DIR/a-file'"
pass_title
wait_at 23 49 "SELECT BY LETTER:"
for drive in B C; do
  for choice in R C; do
    tm send-keys -t T "$choice"
    if [[ $choice == R ]]; then wait_at 24 50 "FILE NAME: A:"; else wait_at 24 50 "NEW FILE: A:"; fi
    # The field offers A:; the drive takes its place.
    tm send-keys -t T BSpace BSpace
    type_line "$drive:NAMES.KIV"
    wait_at 20 17 "DISK ERROR"
    wait_at 22 3 "Please check to make sure a disk is"
    wait_at 23 49 "SELECT BY LETTER:"
  done
done
[[ -e "$WORK_DIR/missing" ]] && fail "the missing drive folder was made"
[[ -s "$WORK_DIR/a-file" ]] && fail "the file standing for drive C: was written"
exit_program "drives"

# --- printer targets ----------------------------------------------------------
mkdir "$WORK_DIR/a-folder"
mkfifo "$WORK_DIR/a-fifo"
targets=("$WORK_DIR/a-folder" "$WORK_DIR/a-fifo" "|false")
[[ -c /dev/full ]] && targets+=(/dev/full)
n=0
for target in "${targets[@]}"; do
  n=$((n + 1))
  rm -f "$WORK_DIR/NAMES.KIV"
  new_program "'$BIN' --printer '$target'"
  pass_title
  wait_at 23 49 "SELECT BY LETTER:"
  tm send-keys -t T C
  wait_at 24 50 "NEW FILE: A:"
  type_line "NAMES.KIV"
  wait_at 18 2 "(0001)"
  add_name "Printer Case $n" "1 Elm St" "Town ST 12345"
  wait_at 18 2 "(0002)"
  escape
  escape
  wait_at 23 49 "SELECT BY LETTER:"
  tm send-keys -t T S
  wait_at 21 17 "Index Stored"
  tm send-keys -t T M
  wait_at 8 56 "LABEL SET-UP"
  for ((k = 0; k < 8; k++)); do tm send-keys -t T Enter; sleep 0.05; done
  wait_at 18 48 "P - PRINT 1 LETTER/LABEL & STOP"
  tm send-keys -t T N
  if [[ $target == "|false" ]]; then
    # The command may be gone before the first byte or take some of them
    # into its pipe first: the box, or the run done; never the program's end.
    end=$((SECONDS + DEADLINE_SECONDS))
    until screen | grep -q "PRINTER PROBLEM" || [[ $(text_at 21 49 16) == "X - EXIT PROGRAM" ]]; do
      ((SECONDS < end)) || fail "$target: printing neither failed nor ended"
      sleep 0.05
    done
  else
    wait_screen "PRINTER PROBLEM"
  fi
  history | grep -q "^exit=" && fail "$target: the program ended while printing"
  if screen | grep -q "PRINTER PROBLEM"; then echo "printer $target: PRINTER PROBLEM"; else echo "printer $target: printed"; fi
  # Leave the print prompt, if it is still up. The failure's error sound
  # throws away a key that comes before the prompt is asked again.
  end=$((SECONDS + DEADLINE_SECONDS))
  until [[ $(text_at 21 49 16) == "X - EXIT PROGRAM" ]]; do
    ((SECONDS < end)) || fail "$target: the print prompt was not left"
    tm send-keys -t T X
    sleep 0.3
  done
  exit_program "$target"
  verdict=$(python3 "$CHECK" "$WORK_DIR/NAMES.KIV" "Printer Case $n") || fail "$target: $verdict"
done
[[ -n "$(ls -A "$WORK_DIR/a-folder")" ]] && fail "something was written into the printer folder"

# --- a terminal too small while a name is typed ---------------------------------
rm -f "$WORK_DIR/NAMES.KIV"
new_program "'$BIN'"
pass_title
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T C
wait_at 24 50 "NEW FILE: A:"
type_line "NAMES.KIV"
wait_at 18 2 "(0001)"
tm send-keys -t T -l "Half Typ"
wait_at 8 14 "Half Typ"
tm resize-window -t T -x 70 -y 20
wait_at 1 1 "Please enlarge this window to at least 80 x 25"
# Keys typed at the notice reach nothing.
tm send-keys -t T -l "zzz"
sleep 0.2
tm resize-window -t T -x 80 -y 25
wait_at 8 14 "Half Typ "
wait_at 6 14 "NAME EDITING AREA"
tm send-keys -t T -l "ed"
tm send-keys -t T Enter
for ((k = 1; k < 9; k++)); do tm send-keys -t T Enter; done
wait_at 18 2 "(0002)"
escape
escape
wait_at 23 49 "SELECT BY LETTER:"
tm send-keys -t T S
wait_at 21 17 "Index Stored"
exit_program "resize"
verdict=$(python3 "$CHECK" "$WORK_DIR/NAMES.KIV" "Half Typed") || fail "resize: $verdict"
grep -q "zzz" "$WORK_DIR/NAMES.KIV" && fail "keys typed at the notice reached the name"

echo "PASS"
