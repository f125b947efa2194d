#!/usr/bin/env bash
# A PDF printer whose disk is full, in a real terminal: the quick manual
# printed to a pdf: target on a small disk of its own; once the disk is
# full, printing it again shows PRINTER PROBLEM, the PDF written before is
# left whole, and no part of the new one is left beside it.
#
# usage: bash pdf_full_disk_test.sh PATH-TO-ORVANEL
# Exits 77 (skipped) when the program was built without PDF printing or a
# disk cannot be mounted here (mounting needs root).
set -u
BIN=$(realpath "${1:?usage: pdf_full_disk_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

if "$BIN" --printer pdf:/nonexistent/x.pdf --version 2>&1 | grep -q "without PDF printing"; then
  echo "SKIP: built without PDF printing"
  exit 77
fi
DISK="$WORK_DIR/disk"
mkdir "$DISK"
if ! mount -t tmpfs -o size=256k tmpfs "$DISK" 2>/dev/null; then
  echo "SKIP: cannot mount a tmpfs here"
  exit 77
fi
trap 'umount -l "$DISK"; cleanup' EXIT

printf 'QUICK MANUAL @VER\r\nsecond line\r\n' >"$WORK_DIR/KIVQUICK.MAN"
PDF="$DISK/manual.pdf"
start_pane "$BIN --printer 'pdf:$PDF'; echo exit=\$?"

print_manual() {
  tm send-keys -t T Q
  wait_at 9 54 'PRINT "QUICK-GUIDE"'
  tm send-keys -t T Space
  wait_at 8 49 "D - DISPLAY"
}

pass_title
wait_at 23 49 "SELECT BY LETTER:"
print_manual
end=$((SECONDS + DEADLINE_SECONDS))
until [[ -s "$PDF" ]]; do
  ((SECONDS < end)) || fail "no PDF after the first printing"
  sleep 0.05
done
[[ "$(text_at 20 18 15)" != "PRINTER PROBLEM" ]] || fail "the first printing shows PRINTER PROBLEM"
cp "$PDF" "$WORK_DIR/before.pdf"

# The rest of the disk filled.
dd if=/dev/zero of="$DISK/filler" bs=4k 2>/dev/null
print_manual
wait_at 20 18 "PRINTER PROBLEM"
cmp "$PDF" "$WORK_DIR/before.pdf" || fail "the PDF written before is not whole"
[[ "$(ls -A "$DISK")" == $'filler\nmanual.pdf' ]] || fail "files left beside the PDF: $(ls -A "$DISK")"

tm send-keys -t T X
wait_at 20 27 "THANKS FOR SUPPORTING Kiv !"
tm send-keys -t T Space
wait_history '^exit=0$'
cmp "$PDF" "$WORK_DIR/before.pdf" || fail "the end of the program changed the PDF"

echo "PASS"
