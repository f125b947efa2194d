#!/usr/bin/env bash
# The example key scripts that are installed with the program, run in the
# order a user would: read-in.keys makes MEMBERS from members.csv, then
# labels.keys and letters.keys print from it. Each must leave the program
# at the exit screen (status 0) and print exactly the labels and letters.
#
# usage: bash examples_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: examples_test.sh PATH-TO-ORVANEL}")
EXAMPLES=$(realpath "$(dirname "$0")/../../examples")
source "$(dirname "$0")/lib.sh"

failures=0
problem() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

write_settings
printf '%s\n' 'Ann Lee,1 Elm St,"Springfield, IL 62704",555-0101' 'Bob Roe,2 Oak Av,Salem OR 97301,' \
  >"$WORK_DIR/members.csv"
printf 'DATE\r\n\r\nBLANK\r\nBLANK\r\nBLANK\r\nBLANK\r\n\r\nDear friend,\r\n' >"$WORK_DIR/letter.txt"

for script in read-in labels letters; do
  [[ -f "$EXAMPLES/$script.keys" ]] || {
    problem "no example $script.keys"
    continue
  }
  (cd "$WORK_DIR" && "$BIN" --keys "$EXAMPLES/$script.keys" </dev/null >"$WORK_DIR/out" 2>"$WORK_DIR/err")
  status=$?
  [[ $status == 0 ]] || problem "$script.keys: status $status; stderr: $(cat "$WORK_DIR/err")
$(cat "$WORK_DIR/out")"
  if [[ $script == read-in ]]; then
    [[ -f "$WORK_DIR/MEMBERS" ]] || problem "read-in.keys made no MEMBERS"
    head -c 5 "$WORK_DIR/MEMBERS" 2>/dev/null | grep -qa '^\*BAD\*' && problem "read-in.keys did not store MEMBERS"
  fi
done

# Three across in ZIP order (the phone number before 97301), six lines
# high; then a letter to each with a form feed after it.
today=$(LC_ALL=C date '+%B %-d, %Y')
expected="$WORK_DIR/expected"
{
  printf 'Ann Lee                    Bob Roe\r\n1 Elm St                   2 Oak Av\r\n'
  printf 'Springfield, IL 62704      Salem OR 97301\r\n555-0101\r\n\r\n\r\n'
  printf '%s\r\n\r\nAnn Lee\r\n1 Elm St\r\nSpringfield, IL 62704\r\n555-0101\r\n\r\nDear friend,\r\n\f' "$today"
  printf '%s\r\n\r\nBob Roe\r\n2 Oak Av\r\nSalem OR 97301\r\n\r\n\r\nDear friend,\r\n\f' "$today"
} >"$expected"
cmp "$WORK_DIR/PRINTER.TXT" "$expected" || {
  echo "--- printed:"
  od -c "$WORK_DIR/PRINTER.TXT" | head -40
  problem "PRINTER.TXT does not hold the labels and letters"
}

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS"
