#!/usr/bin/env bash
# Installs the build packages this project needs on Debian/Ubuntu, when missing.
set -euo pipefail

# cairo and its font draw the pdf: printer target; poppler-utils reads PDFs
# back in the tests; python3 runs the independent vCard reader of the tests.
packages=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libbenchmark-dev tmux
          libcairo2-dev fonts-dejavu-core poppler-utils python3)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Please run: apt-get install ${missing[*]}" >&2
  exit 1
fi
