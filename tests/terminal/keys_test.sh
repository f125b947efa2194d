#!/usr/bin/env bash
# The key-script mode, run as a user runs a monthly job: no terminal, the
# keys from a file, the real files and printer. A script reads names in from
# a comma-separated file, stores them, prints labels and a letter, and
# leaves; scripts that end early or cannot be read; the last screen.
#
# usage: bash keys_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: keys_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

OUT="$WORK_DIR/out"
ERR="$WORK_DIR/err"
failures=0
problem() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Runs the program on the script with stdin from /dev/null (no terminal
# anywhere); sets status.
run_script() {
  local script=$1
  shift
  (cd "$WORK_DIR" && "$BIN" --keys "$script" "$@" </dev/null >"$OUT" 2>"$ERR")
  status=$?
}

write_settings
printf '%s\n' 'Ann Lee,1 Elm St,"Springfield, IL 62704",555-0101' \
  'Bob Roe,"2 Oak Av, Apt ""B""",Salem OR 97301,' >"$WORK_DIR/people.csv"
printf 'DATE\r\nDear BLANK,\r\n' >"$WORK_DIR/letter.txt"

cat >"$WORK_DIR/job.keys" <<'EOF'
# Past the title picture; a new file, left at its first blank name.
 CMONTHLY<Enter><Esc>
# Advanced menu: read people.csv in as ASCII, LOAD INTO LINES 1234.
ARPEOPLE.CSV<Enter>A<Enter><Enter>P
# Store the index.
S
# Labels: the set-up as it stands (eight entries), then non-stop.
M<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>N
# A letter to each: LINES TO USE 5 (DEAR), the letter file, no form feed.
F<Enter><Enter><Enter>5    <Enter>LETTER.TXT<Enter><Enter>N<Enter>N
# Leave.
X<Enter>
EOF
run_script job.keys --screen
[[ $status == 0 ]] || problem "the job: status $status; stderr: $(cat "$ERR")"
[[ -s "$ERR" ]] && problem "the job wrote to stderr: $(cat "$ERR")"
[[ $(wc -l <"$OUT" | tr -d ' ') == 25 ]] || problem "--screen printed $(wc -l <"$OUT") lines, not 25"
grep -q "THANKS FOR SUPPORTING Kiv !" "$OUT" || problem "--screen: not the exit screen: $(cat "$OUT")"

# MONTHLY was stored: record 1 is an index block, not the bad-index mark.
[[ -f "$WORK_DIR/MONTHLY" ]] || problem "no MONTHLY name file"
head -c 5 "$WORK_DIR/MONTHLY" | grep -qa '^\*BAD\*' && problem "MONTHLY was not stored"

# Labels in ZIP order (555-01 before 97301), six lines each; then the
# letters, in ZIP order too, with today's date and the empty DEAR lines.
today=$(LC_ALL=C date '+%B %-d, %Y')
expected="$WORK_DIR/expected"
{
  printf 'Ann Lee\r\n1 Elm St\r\nSpringfield, IL 62704\r\n555-0101\r\n\r\n\r\n'
  printf 'Bob Roe\r\n2 Oak Av, Apt "B"\r\nSalem OR 97301\r\n\r\n\r\n\r\n'
  printf '%s\r\nDear ,\r\n' "$today" "$today"
} >"$expected"
cmp "$WORK_DIR/PRINTER.TXT" "$expected" || {
  echo "--- printed:"
  od -c "$WORK_DIR/PRINTER.TXT" | head -40
  problem "PRINTER.TXT does not hold the labels and letters"
}

# A script that ends while the program waits: status 3, one line on
# stderr, and the screen it stopped at.
printf ' R' >"$WORK_DIR/short.keys"
run_script short.keys
[[ $status == 3 ]] || problem "a short script: status $status, not 3"
grep -q "ended while the program waited" "$ERR" || problem "a short script: stderr $(cat "$ERR")"
grep -q "RETRIEVE" "$OUT" || problem "a short script: no screen printed"

# Scripts that cannot be used: status 2 and what is wrong, before anything
# runs.
printf ' <Enter>\n<Nope>' >"$WORK_DIR/bad.keys"
run_script bad.keys
[[ $status == 2 ]] || problem "an unknown key: status $status"
grep -q "bad.keys: line 2: no key is called <Nope>" "$ERR" || problem "an unknown key: stderr $(cat "$ERR")"
run_script missing.keys
[[ $status == 2 ]] || problem "a missing script: status $status"
grep -q "cannot read the key script 'missing.keys'" "$ERR" || problem "a missing script: stderr $(cat "$ERR")"
for args in "--screen" "--keys"; do
  (cd "$WORK_DIR" && $BIN $args </dev/null >"$OUT" 2>"$ERR")
  [[ $? == 2 ]] || problem "$args alone is not refused"
  grep -q "usage: orvanel" "$ERR" || problem "$args alone: no usage line"
done

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS"
