#!/usr/bin/env bash
# Labels on a sheet: bad sheet options refused at start with status 2 and
# one line; --sheet list; then in a real terminal labels printed on a
# 30-up sheet moved by the printer's correction and begun at its second
# label (the set-up shows the sheet's spacing and skips it); then key
# scripts on a sheet of the template package and on a sheet too narrow for
# a long line, whose end says how many labels had a line cut.
#
# usage: bash pdf_sheet_test.sh PATH-TO-ORVANEL
# Exits 77 (skipped) when the program was built without PDF printing.
set -u
BIN=$(realpath "${1:?usage: pdf_sheet_test.sh PATH-TO-ORVANEL}")
EXAMPLES=$(realpath "$(dirname "$0")/../../examples")
source "$(dirname "$0")/lib.sh"

if "$BIN" --printer pdf:/nonexistent/x.pdf --version 2>&1 | grep -q "without PDF printing"; then
  echo "SKIP: built without PDF printing"
  exit 77
fi
command -v pdftotext >/dev/null || fail "pdftotext is missing: install poppler-utils (scripts/deps.sh does)"
[[ -d /usr/share/libglabels-3.0/templates ]] || fail "glabels-data is missing (scripts/deps.sh installs it)"

PDF="$WORK_DIR/labels.pdf"

# Options, and what the one line on the standard error says.
refusals=(
  "--sheet nosuch --printer pdf:$PDF|unknown sheet 'nosuch'"
  "--sheet herma_4471 --printer pdf:$PDF|sheet 'Herma 4471' cannot be printed on: its labels are round"
  "--sheet 5160|--sheet is for a pdf: printer"
  "--sheet-offset 1,2 --printer pdf:$PDF|--sheet-offset goes with --sheet"
  "--sheet 5160 --sheet-offset 1 --printer pdf:$PDF|bad sheet offset '1'"
  "--sheet 5160 --sheet-scale 300,100 --printer pdf:$PDF|bad sheet scale '300,100'"
  "--sheet=5160 --first-label=31 --printer pdf:$PDF|--first-label 31 is past the last label of sheet Avery 5160"
  "--sheet 5160 --first-label 0 --printer pdf:$PDF|bad first label '0'"
  "--printer pdf:$PDF --sheet|--sheet needs a value"
)
for row in "${refusals[@]}"; do
  args=${row%%|*}
  args=${args//herma_4471/herma 4471}
  want=${row#*|}
  # Word splitting on purpose, but for the one sheet name with a blank.
  if [[ $args == *"herma 4471"* ]]; then
    (cd "$WORK_DIR" && "$BIN" --sheet "herma 4471" --printer "pdf:$PDF" >"$WORK_DIR/out" 2>"$WORK_DIR/err")
  else
    # shellcheck disable=SC2086
    (cd "$WORK_DIR" && "$BIN" $args >"$WORK_DIR/out" 2>"$WORK_DIR/err")
  fi
  status=$?
  [[ $status == 2 ]] || fail "$args: status $status, not 2"
  [[ $(wc -l <"$WORK_DIR/err") == 1 ]] || fail "$args: the standard error is not one line: $(cat "$WORK_DIR/err")"
  grep -qF "orvanel: $want" "$WORK_DIR/err" || fail "$args: '$(cat "$WORK_DIR/err")' does not say '$want'"
  [[ ! -e $PDF ]] || fail "$args: a PDF was made"
done

list=$("$BIN" --sheet list) || fail "--sheet list: status $?"
grep -qx 'Avery 5160                  letter          3 x 10    2.625 x 1 in' <<<"$list" ||
  fail "--sheet list has no built-in 5160"
grep -qx 'Herma 4464                  A4              3 x 8     70.2 x 37.04 mm' <<<"$list" ||
  fail "--sheet list has no Herma 4464 from the template package"

# The words of the PDF as "x y text", x and y in points, from the top left.
words() {
  pdftotext -bbox "$1" - | sed -n 's/.*xMin="\([0-9.]*\)" yMin="\([0-9.]*\)".*>\(.*\)<\/word>/\1 \2 \3/p'
}
# Fails unless the word stands within 0.2 mm of X, Y.
expect_word() {
  local file=$1 word=$2 x=$3 y=$4
  local at
  at=$(words "$file" | awk -v w="$word" '$3 == w { print $1, $2; exit }')
  [[ -n $at ]] || fail "no '$word' in $file: $(words "$file")"
  awk -v at="$at" -v x="$x" -v y="$y" 'BEGIN { split(at, a, " "); d = 0.2 * 72 / 25.4;
    exit !((a[1] - x) ^ 2 < d * d && (a[2] - y) ^ 2 < d * d) }' ||
    fail "'$word' stands at $at, not at $x $y"
}

# 5160: labels 3/16 inch from the left, 2 3/4 inches apart, half an inch
# from the top, text 1/16 inch inside. The second label, moved 1 mm right
# and 1 mm up: 13.5 + 198 + 4.5 + 2.835, 36 + 4.5 - 2.835.
start_pane "$BIN --printer 'pdf:$PDF' --sheet 5160 --sheet-offset 1,-1 --first-label 2; echo exit=\$?"
pass_title
wait_at 23 49 "SELECT BY LETTER:"
create_names "Zoë Ångström||Straße 5|Springfield 40201" "Bob Baker|2 Oak Ave||Shelbyville 40202"
tm send-keys -t T M
wait_at 8 56 "LABEL SET-UP"
wait_at 15 51 "LABEL SPACING: H-6  A-3 W-30"
# FILE W/NAMES to NUMBER OF SETS, then MARGIN OFFSET: the spacing is the
# sheet's, not edited.
for ((n = 0; n < 6; n++)); do tm send-keys -t T Enter; sleep 0.05; done
wait_at 18 48 "P - PRINT 1 LETTER/LABEL & STOP"
tm send-keys -t T N
wait_at 15 49 "M - MAILING LABELS"
tm send-keys -t T X
wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
tm send-keys -t T Space
wait_history '^exit=0$'
[[ -f $PDF ]] || fail "no PDF"
# In ZIP order: Zoë on the second label, Bob on the third.
expect_word "$PDF" "Zoë" 218.835 37.665
expect_word "$PDF" "Bob" 416.835 37.665
# Her ADD1 is empty: Straße is on the third line, 1/6 inch apart.
expect_word "$PDF" "Straße" 218.835 61.665

# Key scripts: the names read in, then labels non-stop on the sheet named.
write_settings
printf '%s\n' 'Ann Lee,1 Elm St,"Springfield, IL 62704",555-0101' 'Bartholomew Fitzgerald-Smither,2 Oak Av,Salem OR 97301,' \
  >"$WORK_DIR/members.csv"
(cd "$WORK_DIR" && "$BIN" --keys "$EXAMPLES/read-in.keys" </dev/null >/dev/null 2>&1) || fail "read-in.keys failed"
printf ' RMEMBERS<Enter>\nM<Enter><Enter><Enter><Enter><Enter><Enter>N\nX<Enter>\n' >"$WORK_DIR/labels.keys"
run_labels() {
  rm -f "$PDF"
  (cd "$WORK_DIR" && "$BIN" --printer "pdf:$PDF" --sheet "$1" --keys labels.keys </dev/null >"$WORK_DIR/out" \
    2>"$WORK_DIR/err")
  local status=$?
  [[ $status == 0 ]] || fail "labels on $1: status $status: $(cat "$WORK_DIR/err" "$WORK_DIR/out")"
}

# Herma 4464, from the template package: labels 199 x 105 points from the
# page's corner, text 5 points inside, in ZIP order. The line of 30
# characters fits.
run_labels "herma 4464"
expect_word "$PDF" "Ann" 5 5
expect_word "$PDF" "Bartholomew" 204 5
[[ ! -s $WORK_DIR/err ]] || fail "labels on Herma 4464 say: $(cat "$WORK_DIR/err")"

# L7651, 38.1 mm wide: the long name is cut at the label's edge, and the
# run's end says so.
run_labels L7651
grep -qx 'orvanel: 1 label had a line too long for the label, cut at its edge' "$WORK_DIR/err" ||
  fail "labels on L7651 say '$(cat "$WORK_DIR/err")'"
words "$PDF" | grep -q ' Fitzgerald-Smith$' || fail "the cut name is not on its label: $(words "$PDF")"
words "$PDF" | grep -q ' Fitzgerald-Smither$' && fail "the long name was not cut: $(words "$PDF")"

echo "PASS"
