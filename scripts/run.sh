#!/usr/bin/env bash
# Builds the program and starts it in its working directory, where it keeps
# its files and finds its quick manual: $ORVANEL_DIR, or ~/orvanel by default
# (made on first use, with KIVQUICK.MAN copied in). That directory is drive A:.
# Arguments go to the program.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build/release" --target orvanel
work="${ORVANEL_DIR:-$HOME/orvanel}"
mkdir -p "$work"
[ -e "$work/KIVQUICK.MAN" ] || cp "$top/KIVQUICK.MAN" "$work/KIVQUICK.MAN"
cd "$work"
exec "$top/build/release/orvanel" "$@"
