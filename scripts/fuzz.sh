#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-
# behaviour sanitizers, assert on) in build/fuzz and runs each for a fixed
# time, SECONDS (default 20), over its committed corpus. New inputs the
# fuzzer makes go to a scratch folder; an input that fails a target is kept
# in build/fuzz/found/ and the script fails. One line per target tells how
# many inputs it ran; the same lines go to build/fuzz/figures.txt.
#
# usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ascii_name_file letter catalogue configuration vcard key_script key_parser name_file header_table)

command -v clang++ >/dev/null 2>&1 || "$top/scripts/deps.sh" clang

dir="$top/build/fuzz"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANEL_FUZZ=ON -DORVANEL_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]/#/fuzz_}"

found="$dir/found"
mkdir -p "$found"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
: >"$dir/figures.txt"
failed=0
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  log="$dir/$target.log"
  # Name files run to several records; the other inputs stay short.
  max_len=4096
  [ "$target" = name_file ] && max_len=16384
  status=0
  "$dir/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$found/$target-" "$scratch/$target" "$top/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  line="fuzz $target: ${runs:-0} inputs in $seconds s"
  if [ "$status" -ne 0 ]; then
    line="$line: FAILED (status $status), see $log and $found"
    failed=1
    grep -E "fuzz check|ERROR|SUMMARY|runtime error" "$log" | head -5 >&2 || true
  fi
  echo "$line" | tee -a "$dir/figures.txt"
done
exit "$failed"
