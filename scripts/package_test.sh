#!/usr/bin/env bash
# Checks what an install gives a user, from a finished build: the files
# `cmake --install` puts under a scratch prefix, and the Debian package
# `cpack -G DEB` makes, by its contents, its dependencies and by running
# the program unpacked from it: --version, and a key script that prints the
# quick manual the program copied in at start-up and leaves.
#
# usage: scripts/package_test.sh [BUILD-DIR]   (default build/release)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build/release}" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The files of an install, relative to its prefix (or the package's root).
expected="bin/orvanel
share/man/man1/orvanel.1
share/orvanel/KIVQUICK.MAN
$(cd "$top/examples" && ls ./*.keys | sed 's|^\./|share/orvanel/|')"
expected="$(sort <<<"$expected")"
version="$("$build/orvanel" --version)"

# A first start in an empty directory, from a key script: the settings
# question, the title picture, Q and Space print the quick manual, X leaves.
# The manual must be the installed one, copied in, printed with its version.
check_run() {
  local program=$1 data=$2 where=$3
  [[ "$("$program" --version)" == "$version" ]] || fail "$where: --version says $("$program" --version)"
  local work="$scratch/work-$where"
  mkdir "$work"
  printf '1<Enter> Q X<Enter>' >"$scratch/manual.keys"
  (cd "$work" && "$program" --keys "$scratch/manual.keys" </dev/null >"$scratch/out" 2>&1) ||
    fail "$where: the key script ended with status $?: $(cat "$scratch/out")"
  cmp -s "$work/KIVQUICK.MAN" "$data/KIVQUICK.MAN" || fail "$where: the quick manual was not copied in"
  head -1 "$work/PRINTER.TXT" | grep -qF "Version ${version##* }" ||
    fail "$where: the printed manual starts $(head -1 "$work/PRINTER.TXT")"
  [[ "$(tail -c 1 "$work/PRINTER.TXT" | od -An -c | tr -d ' ')" == '\f' ]] ||
    fail "$where: the printed manual does not end with a form feed"
}

echo "== install into a scratch prefix"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$scratch/install.log")"
got="$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)"
[[ "$got" == "$expected" ]] || fail "the install holds
$got
not
$expected"
cmp -s "$prefix/share/orvanel/KIVQUICK.MAN" "$top/KIVQUICK.MAN" || fail "the installed quick manual differs"
check_run "$prefix/bin/orvanel" "$prefix/share/orvanel" prefix

echo "== Debian package"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB) >"$scratch/cpack.log" 2>&1 || fail "cpack: $(cat "$scratch/cpack.log")"
debs=("$build"/package/*.deb)
[[ ${#debs[@]} == 1 && -f "${debs[0]}" ]] || fail "cpack made ${debs[*]}"
deb="${debs[0]}"
got="$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./usr/||' | sort)"
[[ "$got" == "$expected" ]] || fail "the package holds
$got
not
$expected"
depends="$(dpkg-deb --field "$deb" Depends)"
[[ -n "$depends" ]] || fail "the package names no dependencies"
# Run-time libraries only: nothing to build with, nothing the tests use.
while read -r dependency; do
  [[ "$dependency" =~ ^lib[a-z0-9.+-]*[0-9]+ && ! "$dependency" =~ -dev ]] ||
    fail "the package depends on $dependency"
done < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
# What the pdf: printer loads when it is named, which no library scan finds.
recommends="$(dpkg-deb --field "$deb" Recommends)"
[[ "$recommends" == *libcairo2* && "$recommends" == *fonts-dejavu-core* ]] ||
  fail "the package recommends '$recommends', not cairo and the font the pdf: printer needs"
dpkg-deb -x "$deb" "$scratch/root"
check_run "$scratch/root/usr/bin/orvanel" "$scratch/root/usr/share/orvanel" package
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB; Depends: $depends"
