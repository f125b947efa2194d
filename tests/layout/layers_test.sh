#!/usr/bin/env bash
# The layers of src/: every #include of one of the program's own headers
# names a folder that the including file's folder may use. The table is the
# one the README's Layout section gives, lowest first; a folder may always
# use itself. The back-ends in pc/ (terminal, headless, pdf) are used by
# nothing but themselves and main.cpp.
#
# usage: bash layers_test.sh PATH-TO-SRC
set -u
SRC=${1:?usage: layers_test.sh PATH-TO-SRC}

declare -A uses=(
  [pc]=""
  [pc/terminal]="pc"
  [pc/headless]="pc"
  [pc/pdf]="pc"
  [core]="pc"
  [namefile]="pc core"
  [console]="pc core namefile"
  [context]="pc core namefile console"
  [selection]="pc core namefile console context"
  [printing]="pc core namefile console context selection"
  [files]="pc core namefile console context selection"
  [diagnostics]="pc core namefile console context selection"
  [editor]="pc core namefile console context selection printing"
  [shell]="pc core namefile console context selection printing files diagnostics editor"
  [main]="pc pc/terminal pc/headless pc/pdf core shell"
)

# The layer of a file or of an included header: its folder below src/, the
# back-ends of pc/ taken apart.
layer_of() {
  case "$1" in
    main.cpp) echo main ;;
    pc/terminal/* | pc/headless/* | pc/pdf/*) echo "${1%/*}" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "?" ;;
  esac
}

failures=0
checked=0
cd "$SRC" || exit 1
while IFS= read -r -d '' file; do
  file=${file#./}
  from=$(layer_of "$file")
  if [[ -z ${uses[$from]+set} ]]; then
    echo "FAIL: $file is in a folder the layer table does not know ($from)"
    failures=$((failures + 1))
    continue
  fi
  while IFS= read -r header; do
    to=$(layer_of "$header")
    checked=$((checked + 1))
    [[ $to == "$from" ]] && continue
    if [[ " ${uses[$from]} " != *" $to "* ]]; then
      echo "FAIL: $file includes $header ($from may not use $to)"
      failures=$((failures + 1))
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) -print0)

if ((checked == 0)); then
  echo "FAIL: no include of the program's own headers found under $SRC"
  exit 1
fi
((failures == 0)) || exit 1
echo "ok: every include of the program's own headers keeps the layers"
