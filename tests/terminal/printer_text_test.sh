#!/usr/bin/env bash
# The printer's text: code page 437 bytes as a printer expects them unless
# --printer-text utf-8 asks for the characters in UTF-8, for a file and a
# spooler alike; control codes are the same either way, and a printer that
# fails is told the same way in both.
#
# usage: bash printer_text_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: printer_text_test.sh PATH-TO-ORVANEL}")
EXAMPLES=$(realpath "$(dirname "$0")/../../examples")
source "$(dirname "$0")/lib.sh"

failures=0
problem() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the program on the key script with the options; sets status.
run() {
  local script=$1
  shift
  (cd "$WORK_DIR" && "$BIN" --keys "$script" "$@" </dev/null >"$WORK_DIR/out" 2>"$WORK_DIR/err")
  status=$?
}

write_settings
printf '%s\n' 'René Müller,1 Rue du Blé,Genève,' >"$WORK_DIR/members.csv"
run "$EXAMPLES/read-in.keys"
[[ $status == 0 ]] || problem "read-in.keys: status $status: $(cat "$WORK_DIR/err")"

# One label of three across, six lines high: its three lines and three
# empty ones, in the bytes each mode gives.
cp437=$'Ren\x82 M\x81ller\r\n1 Rue du Bl\x82\r\nGen\x8ave\r\n\r\n\r\n\r\n'
utf8=$'Ren\xc3\xa9 M\xc3\xbcller\r\n1 Rue du Bl\xc3\xa9\r\nGen\xc3\xa8ve\r\n\r\n\r\n\r\n'
# name|the file printed to|the bytes it must hold|the options, split at ";"
cases=(
  "the default|PRINTER.TXT|cp437|"
  "cp437|PRINTER.TXT|cp437|--printer-text;cp437"
  "utf-8|PRINTER.TXT|utf8|--printer-text;utf-8"
  "UTF8 after =|PRINTER.TXT|utf8|--printer-text=UTF8"
  "a spooler in utf-8|spooled|utf8|--printer-text;utf-8;--printer=|cat >spooled"
  "a spooler in cp437|spooled|cp437|--printer;|cat >spooled"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name file expected options <<<"$entry"
  IFS=';' read -r -a words <<<"$options"
  rm -f "$WORK_DIR/PRINTER.TXT" "$WORK_DIR/spooled"
  run "$EXAMPLES/labels.keys" "${words[@]}"
  [[ $status == 0 ]] || problem "$name: status $status: $(cat "$WORK_DIR/err")"
  if ! cmp -s "$WORK_DIR/$file" <(printf '%s' "${!expected}"); then
    problem "$name: $file does not hold the label: $(od -c "$WORK_DIR/$file" 2>&1 | head -8)"
  fi
done

# A printer that is out of paper from its first byte: the same problem on
# the same screen, and the same end, whichever the text.
printf '%s' ' RMEMBERS<Enter>M<Enter><Enter><Enter><Enter><Enter><Enter>3<Enter>27<Enter><Enter>N' \
  >"$WORK_DIR/full.keys"
for text in cp437 utf-8; do
  run "$WORK_DIR/full.keys" --printer /dev/full --printer-text "$text"
  [[ $status == 3 ]] || problem "/dev/full in $text: status $status, not 3"
  grep -q "PRINTER PROBLEM" "$WORK_DIR/out" || problem "/dev/full in $text: no PRINTER PROBLEM: $(cat "$WORK_DIR/out")"
  mv "$WORK_DIR/out" "$WORK_DIR/out.$text"
done
cmp -s "$WORK_DIR/out.cp437" "$WORK_DIR/out.utf-8" || problem "a failing printer ends on other screens: $(diff "$WORK_DIR/out.cp437" "$WORK_DIR/out.utf-8")"

# A pdf: printer takes the option and ignores it.
run "$EXAMPLES/labels.keys" --printer "pdf:$WORK_DIR/labels.pdf" --printer-text utf-8
if [[ $status == 2 ]] && grep -q "without PDF printing" "$WORK_DIR/err"; then
  echo "note: this build has no PDF printing"
elif command -v pdftotext >/dev/null; then
  [[ $status == 0 ]] || problem "pdf: with --printer-text: status $status: $(cat "$WORK_DIR/err")"
  pdftotext -layout "$WORK_DIR/labels.pdf" - | grep -q "René Müller" || problem "the PDF does not show René Müller"
fi

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS"
