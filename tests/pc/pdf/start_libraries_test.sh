#!/usr/bin/env bash
# The program starts without the PDF printer's drawing libraries: nothing
# it needs to run, directly or through another library, is cairo or what
# cairo draws with (pixman, fontconfig, freetype, png, X11, xcb). They are
# loaded only when a pdf: printer is named.
#
# usage: bash start_libraries_test.sh PATH-TO-ORVANEL
set -u
BIN=${1:?usage: start_libraries_test.sh PATH-TO-ORVANEL}
command -v ldd >/dev/null || { echo "FAIL: ldd is missing"; exit 1; }

libraries=$(ldd "$BIN") || { echo "FAIL: ldd cannot read $BIN"; exit 1; }
drawing=$(grep -Ei 'cairo|pixman|fontconfig|freetype|png|libX|xcb' <<<"$libraries")
if [[ -n "$drawing" ]]; then
  echo "FAIL: $BIN is linked to drawing libraries it needs only for PDF printing:"
  echo "$drawing"
  exit 1
fi
# What it does need, to show that ldd read it.
grep -q 'libc\.so' <<<"$libraries" || { echo "FAIL: ldd listed no C library for $BIN:"; echo "$libraries"; exit 1; }
echo "PASS"
