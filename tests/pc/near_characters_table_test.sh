#!/usr/bin/env bash
# The table of near characters checked in is the one its script makes from
# the Unicode Character Database, and the program's lookups in it give every
# text the script gives, and no other; skipped (77) where the database is
# not installed.
#
# usage: bash near_characters_table_test.sh PYTHON3 SOURCE-DIR LISTING
set -u
python=${1:?usage: near_characters_table_test.sh PYTHON3 SOURCE-DIR LISTING}
top=${2:?usage: near_characters_table_test.sh PYTHON3 SOURCE-DIR LISTING}
listing=${3:?usage: near_characters_table_test.sh PYTHON3 SOURCE-DIR LISTING}
data=/usr/share/unicode/UnicodeData.txt
if [[ ! -f $data ]]; then
  echo "SKIP: $data is not installed (scripts/deps.sh unicode-data)"
  exit 77
fi
"$python" "$top/scripts/near_characters.py" "$data" | diff -u "$top/src/pc/near_characters_table.inc" - ||
  { echo "FAIL: src/pc/near_characters_table.inc is not what scripts/near_characters.py makes" >&2; exit 1; }
"$python" "$top/scripts/near_characters.py" --listing "$data" | diff -u - <("$listing") ||
  { echo "FAIL: the lookups in src/pc/near_characters_table.inc give other texts than its script" >&2; exit 1; }
