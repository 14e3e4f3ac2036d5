#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI's fuzzing step: installs clang and its fuzzer runtime when they are missing (Debian,
# as root), then builds the libFuzzer targets and runs each for 60 seconds (fuzz/run).
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v clang++ >/dev/null || missing+=(clang)
if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  version=$(clang++ --version 2>/dev/null | grep -o 'version [0-9]*' | grep -o '[0-9]*' || echo 14)
  missing+=("libclang-rt-${version}-dev")
fi
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
fi

bash fuzz/run 60
