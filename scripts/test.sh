#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds KELDRUN and runs every test, with compiler warnings fatal. With --sanitize, the same
# under AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

build_dir=build
cmake_args=(-DKELDRUN_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-asan
  cmake_args+=(-DKELDRUN_SANITIZE=ON)
fi
jobs=$(nproc)
cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
