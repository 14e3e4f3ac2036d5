#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what a fresh machine lacks to build and test KELDRUN (Debian packages).
# Sourced by the other scripts; does nothing when everything is present.
set -euo pipefail

keldrun_missing_packages() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v g++ >/dev/null || missing+=(g++)
  command -v pkg-config >/dev/null || missing+=(pkg-config)
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  [ -f /usr/include/zip.h ] || missing+=(libzip-dev)
  [ -f /usr/include/CLI/CLI.hpp ] || missing+=(libcli11-dev)
  # keldrun-admin fetch-uls and fetch-ised download with libcurl; their tests serve the
  # files from a local Python HTTP server.
  [ -f /usr/include/x86_64-linux-gnu/curl/curl.h ] || [ -f /usr/include/curl/curl.h ] ||
    missing+=(libcurl4-openssl-dev)
  command -v python3 >/dev/null || missing+=(python3)
  [ -f /usr/lib/x86_64-linux-gnu/libc.a ] || [ -f /usr/lib/libc.a ] || missing+=(libc6-dev)
  # The manual-page test renders the pages with man -l.
  command -v man >/dev/null || missing+=(man-db)
  command -v groff >/dev/null || missing+=(groff-base)
  # The switch's fault-injection test kills build, update and rollback with strace.
  command -v strace >/dev/null || missing+=(strace)
  # The client tests: a real telnet client behind socat and a board stand-in (Python), and
  # the system-log test's datagram receiver (socat) in a mount namespace (unshare).
  command -v telnet >/dev/null || missing+=(telnet)
  command -v socat >/dev/null || missing+=(socat)
  command -v python3 >/dev/null || missing+=(python3)
  command -v unshare >/dev/null || missing+=(util-linux)
  [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"
}

keldrun_install() {
  local packages=("$@")
  [ ${#packages[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    echo "missing packages: ${packages[*]} (install them with apt-get)" >&2
    return 1
  fi
  echo "installing: ${packages[*]}" >&2
  apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${packages[@]}" >&2
}

mapfile -t _keldrun_needed < <(keldrun_missing_packages)
keldrun_install "${_keldrun_needed[@]}"
