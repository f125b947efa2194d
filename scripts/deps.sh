#!/usr/bin/env bash
# Installs the build packages this project needs on Debian/Ubuntu, when
# missing; or, given package names, those packages instead. apt's own output
# goes to build/apt.log and is shown only when it fails: the terminal gets
# one line per package installed.
#
# usage: scripts/deps.sh [PACKAGE...]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

# cairo and its font draw the pdf: printer target, expat reads the label
# sheets of glabels-data for it; poppler-utils reads PDFs
# back in the tests; python3 runs the independent vCard reader of the tests;
# mandoc checks the manual page; dpkg-dev finds the Debian package's
# run-time dependencies.
packages=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libbenchmark-dev tmux
          libcairo2-dev libexpat1-dev glabels-data fonts-dejavu-core poppler-utils python3 mandoc dpkg-dev)
[ $# -eq 0 ] || packages=("$@")
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
  # Asks for the password now, on the terminal, not inside the log.
  sudo -v
else
  echo "Please run: apt-get install ${missing[*]}" >&2
  exit 1
fi

mkdir -p "$top/build"
log="$top/build/apt.log"
echo "Installing ${missing[*]} (apt's output in $log)"
if ! { "${as_root[@]}" apt-get update &&
       "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"; } >"$log" 2>&1 </dev/null; then
  echo "apt-get failed; its output ($log):" >&2
  cat "$log" >&2
  exit 1
fi
for package in "${missing[@]}"; do
  echo "  installed $package $(dpkg-query -W -f='${Version}' "$package" 2>/dev/null)"
done
