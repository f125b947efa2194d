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

# Files that are no key script: refused with status 2 and one line that
# says why, at once (a FIFO nobody writes to is not waited on) and without
# reading on and on (a device that never ends).
mkdir "$WORK_DIR/folder.keys"
mkfifo "$WORK_DIR/fifo.keys"
head -c $((1024 * 1024 + 1)) /dev/zero | tr '\0' 'a' >"$WORK_DIR/huge.keys"
{ printf '#'; head -c $((1024 * 1024 - 11)) /dev/zero | tr '\0' '-'; printf '\n X<Enter>'; } >"$WORK_DIR/limit.keys"
# Script and what stderr says after "cannot read the key script 'SCRIPT': ".
refused=(
  "missing.keys|No such file or directory"
  "folder.keys|a directory, not a file"
  "fifo.keys|a pipe (FIFO), not a file"
  "/dev/zero|a device, not a file"
  "/dev/null|a device, not a file"
  "huge.keys|larger than 1 MiB, too large for a key script"
)
for entry in "${refused[@]}"; do
  IFS='|' read -r script reason <<<"$entry"
  (cd "$WORK_DIR" && timeout 10 "$BIN" --keys "$script" </dev/null >"$OUT" 2>"$ERR")
  status=$?
  [[ $status == 2 ]] || problem "$script: status $status, not 2"
  [[ $(wc -l <"$ERR" | tr -d ' ') == 1 ]] || problem "$script: $(wc -l <"$ERR") lines on stderr"
  grep -qxF "orvanel: cannot read the key script '$script': $reason" "$ERR" ||
    problem "$script: stderr $(cat "$ERR")"
  [[ -s "$OUT" ]] && problem "$script: wrote to stdout"
done
# A script of just 1 MiB, a long comment and then the keys, is read: the
# blank passes the title picture, X leaves.
run_script limit.keys
[[ $status == 0 ]] || problem "a 1 MiB script: status $status; stderr: $(cat "$ERR")"

# A file size limit (ulimit -f) that a write passes: the write fails like
# one on a full disk and the program goes on, instead of the signal
# killing it (status 153). Twenty names with long lines pass 4 KiB.
{
  printf ' CBIG<Enter>'
  for n in $(seq 1 20); do
    printf 'Name %d<Enter>%d Long Street Name<Enter>Town<Enter>' "$n" "$n"
    printf '<Enter>%.0s' 1 2 3 4 5 6
  done
  printf '<Esc><Esc><Esc>S X<Enter>'
} >"$WORK_DIR/big.keys"
(cd "$WORK_DIR" && bash -c 'ulimit -f 4; exec "$0" --keys big.keys --screen' "$BIN" </dev/null >"$OUT" 2>"$ERR")
status=$?
[[ $status == 153 ]] && problem "a write past the file size limit killed the program"
[[ $status == 0 ]] || problem "past the file size limit: status $status; stderr: $(cat "$ERR")"
grep -q "THANKS FOR SUPPORTING Kiv !" "$OUT" || problem "past the file size limit: not the exit screen: $(cat "$OUT")"
(($(stat -c %s "$WORK_DIR/BIG") <= 4096)) || problem "BIG grew past the file size limit"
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
