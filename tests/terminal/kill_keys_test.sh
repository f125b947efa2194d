#!/usr/bin/env bash
# The real program run from key scripts (--keys), each adding names to one
# file and storing them, and killed (SIGKILL) at a random moment of two runs
# in three, again and again. A run that finished has had every name it
# typed acknowledged; after every run, finished or killed, a reader that
# shares nothing with the program (name_file_check.py) finds all of those
# names and an index valid or marked bad, and the next run goes on with the
# file. KILL_TEST_SEED repeats a run; the seed is printed.
#
# usage: bash kill_keys_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: kill_keys_test.sh PATH-TO-ORVANEL}")
CHECK="$(cd "$(dirname "$0")" && pwd)/name_file_check.py"
command -v python3 >/dev/null || { echo "FAIL: python3 is needed to read the file independently"; exit 1; }
WORK_DIR=$(mktemp -d)
trap 'rm -rf "$WORK_DIR"' EXIT
cd "$WORK_DIR" || exit 1
printf '%-14s%-14s%-14s%-14sA:\r\n' " 0" " 7" " 0" " 0" >KIV.DEF

RUNS=40
seed=${KILL_TEST_SEED:-$$}
RANDOM=$seed
echo "seed $seed"

acknowledged=()
kills=0
for ((run = 1; run <= RUNS; run++)); do
  names=()
  {
    echo " "
    if ((run == 1)); then echo "CNAMES.KIV<Enter>"; else echo "RNAMES.KIV<Enter>E<F1>"; fi
    for ((k = 1; k <= 1 + RANDOM % 5; k++)); do
      name="Run $run Name $k"
      names+=("$name")
      echo "$name<Enter>$k Kill St<Enter><Enter>Town ST 1$run$k<Enter><Enter><Enter><Enter><Enter><Enter>"
    done
    echo "<Esc><Esc>S"
    echo "X "
  } >run.keys

  "$BIN" --keys run.keys </dev/null >out.txt 2>err.txt &
  program=$!
  killed=0
  # A run takes some milliseconds: the kill comes within them. The first
  # run, which makes the file, is never killed: a file killed before its
  # first name is no name file, and the keys of the runs after it would
  # all go astray.
  if ((run % 3 != 1)); then
    sleep "0.00$((RANDOM % 10))"
    kill -KILL "$program" 2>/dev/null && killed=1
  fi
  wait "$program" 2>/dev/null
  status=$?
  if ((killed == 1 && status == 137)); then
    kills=$((kills + 1))
  elif ((status == 0)); then
    acknowledged+=("${names[@]}")
  else
    echo "FAIL: run $run ended with status $status"
    cat err.txt out.txt
    exit 1
  fi

  if ! verdict=$(python3 "$CHECK" NAMES.KIV "${acknowledged[@]}"); then
    echo "FAIL: after run $run ($( ((status == 137)) && echo killed || echo finished)): $verdict"
    exit 1
  fi
done

# The program itself loads what is left, and stores it.
printf ' RNAMES.KIV<Enter>SX ' >last.keys
"$BIN" --keys last.keys </dev/null >out.txt 2>err.txt || { echo "FAIL: the last run: status $?"; cat err.txt; exit 1; }
verdict=$(python3 "$CHECK" NAMES.KIV "${acknowledged[@]}") || { echo "FAIL: after the last run: $verdict"; exit 1; }
case $verdict in
  *"index stored"*) ;;
  *) echo "FAIL: the last run left no stored index: $verdict"; exit 1 ;;
esac
((kills > 0)) || { echo "FAIL: no run was killed before it finished"; exit 1; }

echo "PASS: $RUNS runs, $kills killed before they finished, ${#acknowledged[@]} names acknowledged; $verdict"
