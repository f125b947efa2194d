#!/usr/bin/env bash
# Builds everything (warnings as errors) and runs every test, in a normal and
# in an address + undefined-behaviour sanitizer build, checks the install and
# the Debian package made from the normal build (scripts/package_test.sh),
# then runs each fuzz target for 20 seconds (scripts/fuzz.sh). Benchmarks
# are built, not run: build/release/bench/orvanel_bench runs them.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
jobs="$(nproc 2>/dev/null || echo 2)"
for type in RelWithDebInfo Sanitize; do
  dir="$top/build/$( [ "$type" = Sanitize ] && echo sanitize || echo release )"
  echo "== $type build in $dir"
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DORVANEL_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  if [ "$type" = RelWithDebInfo ]; then
    "$top/scripts/package_test.sh" "$dir"
  fi
done
"$top/scripts/fuzz.sh" 20
