#!/usr/bin/env bash
# The builds a packager makes, with compiler warnings fatal: a GCC Release build (the
# `release` preset, in build-release/) with all tests run and the Debian package made from
# it, and a Clang Release build of every target (build-clang/). Installs clang and what
# cpack needs when they are missing (Debian, as root).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

extra=()
command -v clang++ >/dev/null || extra+=(clang)
command -v dpkg-shlibdeps >/dev/null || extra+=(dpkg-dev)
command -v file >/dev/null || extra+=(file)
keldrun_install "${extra[@]}"

jobs=$(nproc)
cmake --preset release -DKELDRUN_WERROR=ON >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
(cd build-release && cpack -G DEB >/dev/null)
package=build-release/keldrun_$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' \
  build-release/CMakeCache.txt)_$(dpkg --print-architecture).deb
contents=$(dpkg-deb --contents "$package")
for path in usr/bin/keldrun usr/bin/keldrun-admin usr/share/man/man8/keldrun.8 \
  usr/share/doc/keldrun/sysop-guide.md usr/share/keldrun/catalogues/english.cat; do
  grep -q " \./$path\$" <<<"$contents" || { echo "$package lacks /$path" >&2; exit 1; }
done
echo "package: $package"

CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELDRUN_WERROR=ON >/dev/null
cmake --build build-clang -j "$jobs"
