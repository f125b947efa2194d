#!/usr/bin/env bash
# The whole program as a process, run from key scripts (orvanel --keys):
# start and exit, beside a program that only starts; then on a file of
# 4538 generated names: start, retrieve and exit; a rebuild and a
# store; labels three across and letters for every name to the printer
# file. Prints the median wall time of five runs and the largest resident
# memory of the process.
#
# usage: bench/process_bench.sh [BUILD-DIR]   (default build/release)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build/release}" && pwd)"
bin="$build/orvanel"
make_names="$build/bench/orvanel_make_names"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

# A settled user's settings, so that the program starts at its title.
printf '%-14s%-14s%-14s%-14sA:\r\n' " 0" " 7" " 0" " 0" >KIV.DEF
printf 'DATE\r\n\r\nBLANK\r\nBLANK\r\nBLANK\r\n\r\nDear BLANK,\r\n\r\n%s\r\n%s\r\n\r\nYours,\r\n' \
  "Thank you for your order of last month. Your card is in the post, and" \
  "the catalogue for the new season will follow it within the week." >LETTER.TXT

# The title picture, R, the file name; X and a key at the end.
cat >retrieve.keys <<'EOF'
 RNAMES<Enter>
X<Enter>
EOF
cat >rebuild.keys <<'EOF'
 RNAMES<Enter>S
X<Enter>
EOF
# Labels: FILE W/NAMES, USE ALL NAMES, ZIP ORDER, LINES TO USE, SETS and
# HEIGHT as they stand; ACROSS 3, WIDTH 27, MARGIN 0; N prints every name.
cat >labels.keys <<'EOF'
 RNAMES<Enter>
M<Enter><Enter><Enter><Enter><Enter><Enter>3<Enter>27<Enter><Enter>N
X<Enter>
EOF
# Letters: LINES TO USE 1235, the letter, MARGIN and FORMFEED as they stand.
cat >letters.keys <<'EOF'
 RNAMES<Enter>
F<Enter><Enter><Enter>1235 <Enter>LETTER.TXT<Enter><Enter><Enter>N
X<Enter>
EOF

# Runs a script five times on a fresh copy of the name file; prints the
# median time and the largest resident set.
measure() {
  local what=$1 script=$2 kind=$3
  local times=() rss=0
  for run in 1 2 3 4 5; do
    "$make_names" 4538 NAMES "$kind"
    rm -f PRINTER.TXT
    local start end peak
    start=$(date +%s%N)
    /usr/bin/time -f %M -o rss.txt "$bin" --keys "$script" </dev/null >/dev/null || {
      echo "$what: the program failed" >&2
      exit 1
    }
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
    peak=$(cat rss.txt)
    ((peak > rss)) && rss=$peak
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
  local printed=""
  [[ -f PRINTER.TXT ]] && printed="  $(wc -c <PRINTER.TXT | tr -d ' ') bytes printed"
  printf '%-34s %8.1f ms  %6d KiB max resident%s\n' "$what" "$(echo "$median / 1000" | bc -l)" "$rss" "$printed"
}

# Start-up beside its floor (bench/start_floor.cpp, which starts and ends
# on the same base libraries), run in turn: the title picture, X and a key,
# with no name file. Prints the median of 21 runs of each and their ratio.
start_up() {
  local floor="$build/bench/orvanel_start_floor"
  printf ' X<Enter>\n' >exit.keys
  local program=() bare=() start
  for run in $(seq 21); do
    start=$EPOCHREALTIME
    "$bin" --keys exit.keys </dev/null >/dev/null || {
      echo "start-up: the program failed" >&2
      exit 1
    }
    program+=($(echo "($EPOCHREALTIME - $start) * 1000000 / 1" | bc))
    start=$EPOCHREALTIME
    "$floor"
    bare+=($(echo "($EPOCHREALTIME - $start) * 1000000 / 1" | bc))
  done
  local a b
  a=$(printf '%s\n' "${program[@]}" | sort -n | sed -n 11p)
  b=$(printf '%s\n' "${bare[@]}" | sort -n | sed -n 11p)
  printf '%-34s %8.1f ms  (a program that only starts: %.1f ms; %.2f times)\n' "start, exit" \
    "$(echo "$a / 1000" | bc -l)" "$(echo "$b / 1000" | bc -l)" "$(echo "$a / $b" | bc -l)"
}

echo "4538 names; $(nproc) CPUs; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-)"
start_up
measure "start, retrieve (stored), exit" retrieve.keys stored
measure "start, retrieve (rebuild), store" rebuild.keys unstored
measure "labels three across, every name" labels.keys stored
measure "letters, every name" letters.keys stored
