#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The builds a packager makes, with compiler warnings fatal: a GCC Release build (the
# `release` preset, in build-release/) with all tests run and the Debian package made from
# it (stripped binaries, their debug symbols in keldrun-dbgsym, compressed manual pages, a
# copyright file and changelog; lintian finds no error in it), and a Clang Release build of
# every target (build-clang/). Installs clang, lintian and what cpack needs when they are
# missing (Debian, as root).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

extra=()
command -v clang++ >/dev/null || extra+=(clang)
command -v dpkg-shlibdeps >/dev/null || extra+=(dpkg-dev)
command -v file >/dev/null || extra+=(file)
command -v lintian >/dev/null || extra+=(lintian)
keldrun_install "${extra[@]}"

jobs=$(nproc)
cmake --preset release -DKELDRUN_WERROR=ON >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
rm -f build-release/keldrun*.deb build-release/keldrun*.ddeb
(cd build-release && cpack -G DEB >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)
arch=$(dpkg --print-architecture)
package=build-release/keldrun_${version}-1_${arch}.deb
symbols=build-release/keldrun-dbgsym_${version}-1_${arch}.ddeb
# The changelog's latest entry is this version's packaging.
entry=$(head -n 1 packaging/changelog)
[[ $entry == "keldrun (${version}-1) "* ]] ||
  { echo "packaging/changelog begins with '$entry', not version ${version}-1" >&2; exit 1; }
[ -f "$package" ] || { echo "no package $package" >&2; exit 1; }
[ -f "$symbols" ] || { echo "no debug-symbol package $symbols" >&2; exit 1; }
contents=$(dpkg-deb --contents "$package")
for path in usr/bin/keldrun usr/bin/keldrun-admin usr/share/man/man8/keldrun.8.gz \
  usr/share/man/man8/keldrun-admin.8.gz usr/share/doc/keldrun/copyright \
  usr/share/doc/keldrun/changelog.Debian.gz usr/share/doc/keldrun/sysop-guide.md \
  usr/share/keldrun/catalogues/english.cat; do
  grep -q " \./$path\$" <<<"$contents" || { echo "$package lacks /$path" >&2; exit 1; }
done
# The binaries are stripped, and each one's debug symbols are in the debug-symbol package
# under its build ID.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked/deb"
dpkg-deb -x "$symbols" "$unpacked/ddeb"
for program in keldrun keldrun-admin; do
  description=$(file "$unpacked/deb/usr/bin/$program")
  [[ $description == *", stripped"* ]] || { echo "$program is not stripped: $description" >&2; exit 1; }
  id=$(sed -n 's/.*BuildID\[sha1\]=\([0-9a-f]*\).*/\1/p' <<<"$description")
  [ -s "$unpacked/ddeb/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] ||
    { echo "no debug symbols for $program (build ID $id) in $symbols" >&2; exit 1; }
done
# lintian finds no error (warnings are shown); it warns when run as root, as CI may be.
lint_status=0
lint=$(lintian --fail-on error --tag-display-limit 0 "$package" 2>&1) || lint_status=$?
grep -v '^running with root privileges is not recommended!$' <<<"$lint" || true
[ $lint_status -eq 0 ] || { echo "lintian finds errors in $package" >&2; exit 1; }
echo "package: $package"

CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELDRUN_WERROR=ON >/dev/null
cmake --build build-clang -j "$jobs"
