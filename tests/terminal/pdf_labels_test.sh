#!/usr/bin/env bash
# Labels into a PDF in a real terminal, closed up: two names typed as they
# are spelled (accents through the terminal), each with an empty address
# line; the labels printed non-stop with --close-up to a pdf: printer, and
# the PDF read back with pdftotext while the program still runs (each
# printing leaves it complete) and after it ends.
#
# usage: bash pdf_labels_test.sh PATH-TO-ORVANEL
# Exits 77 (skipped) when the program was built without PDF printing.
set -u
BIN=$(realpath "${1:?usage: pdf_labels_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

if "$BIN" --printer pdf:/nonexistent/x.pdf --version 2>&1 | grep -q "without PDF printing"; then
  echo "SKIP: built without PDF printing"
  exit 77
fi
command -v pdftotext >/dev/null || fail "pdftotext is missing: install poppler-utils (scripts/deps.sh does)"

PDF="$WORK_DIR/labels.pdf"
start_pane "$BIN --printer 'pdf:$PDF' --close-up; echo exit=\$?"

pass_title
wait_at 23 49 "SELECT BY LETTER:"

create_names "Zoë Ångström||Straße 5|Springfield 40201" "Bob Baker|2 Oak Ave||Shelbyville 40202"

# The set-up as it stands: LINES TO USE 1234, H 6, one across.
tm send-keys -t T M
wait_at 8 56 "LABEL SET-UP"
wait_at 8 2 " 1"
for ((n = 0; n < 8; n++)); do tm send-keys -t T Enter; sleep 0.05; done
wait_at 18 48 "P - PRINT 1 LETTER/LABEL & STOP"
tm send-keys -t T N
wait_at 15 49 "M - MAILING LABELS"
wait_at 8 2 "  "

# Each label keeps its six lines; the empty address line of each name has
# gone to the foot of its label.
expected=$'Zoë Ångström\nStraße 5\nSpringfield 40201\n\n\n\nBob Baker\n2 Oak Ave\nShelbyville 40202'
check_pdf() {
  [[ -f "$PDF" ]] || fail "$1: no PDF"
  local text
  text=$(pdftotext -layout "$PDF" - | tr -d '\f' | sed 's/ *$//') || fail "$1: pdftotext cannot read the PDF"
  [[ "$text" == "$expected" ]] || {
    echo "--- the PDF's text:"
    printf '%s\n' "$text"
    fail "$1: the PDF does not hold the two closed-up labels"
  }
}
check_pdf "after printing"

tm send-keys -t T X
wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
tm send-keys -t T Space
wait_history '^exit=0$'
check_pdf "after the end"
[[ $(ls -A "$WORK_DIR" | grep -c 'labels\.pdf') == 1 ]] || fail "files left beside the PDF: $(ls -A "$WORK_DIR")"

echo "PASS"
