#!/usr/bin/env bash
# The manual page: clean for mandoc's and groff's checks, readable by man,
# for the version the program says it is, and naming every option that
# --help describes.
#
# usage: bash man_page_test.sh PATH-TO-ORVANEL PATH-TO-orvanel.1
set -u
BIN=${1:?usage: man_page_test.sh PATH-TO-ORVANEL PATH-TO-orvanel.1}
PAGE=${2:?usage: man_page_test.sh PATH-TO-ORVANEL PATH-TO-orvanel.1}
export LC_ALL=C.UTF-8 MANWIDTH=80

failures=0
problem() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for tool in mandoc groff man; do
  command -v "$tool" >/dev/null || problem "$tool is not installed (scripts/deps.sh installs it)"
done
if ((failures == 0)); then
  said=$(mandoc -T lint -W warning "$PAGE" 2>&1) || problem "mandoc -T lint: status $?"
  [[ -z "$said" ]] || problem "mandoc -T lint:
$said"
  said=$(groff -ww -man -z -T utf8 "$PAGE" 2>&1) || problem "groff: status $?"
  [[ -z "$said" ]] || problem "groff -ww:
$said"
  text=$(man -l "$PAGE" 2>"${TMPDIR:-/tmp}/man-page-test-$$") || problem "man -l: status $?"
  said=$(cat "${TMPDIR:-/tmp}/man-page-test-$$")
  rm -f "${TMPDIR:-/tmp}/man-page-test-$$"
  [[ -z "$said" ]] || problem "man -l:
$said"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS DRIVES PRINTERS "KEY SCRIPTS" FILES ENVIRONMENT \
    "EXIT STATUS" EXAMPLES; do
    grep -qx "$section" <<<"$text" || problem "man -l shows no section $section"
  done

  # Every option of --help, as the page shows it.
  options=$("$BIN" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  [[ -n "$options" ]] || problem "--help named no options"
  for option in $options; do
    grep -q -- "^ *$option\b" <<<"$text" || problem "the page describes no $option"
  done

  version=$("$BIN" --version)
  head -1 "$PAGE" | grep -qF "\"$version\"" || problem "the page is not for $version: $(head -1 "$PAGE")"
fi

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS"
