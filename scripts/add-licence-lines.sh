#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Gives every tracked source file that lacks it the licence line "SPDX-License-Identifier:
# MIT" in its own comment syntax: "//" for C and C++ sources and headers, "#" for CMake
# files and scripts. The line goes first, or second after a "#!" line. Files that carry it
# in their first three lines are left alone; prints the files it changed.
# Usage: scripts/add-licence-lines.sh (from anywhere in the checkout)
set -euo pipefail
cd "$(git rev-parse --show-toplevel)"
readonly licence='SPDX-License-Identifier: MIT'

git ls-files -z | while IFS= read -r -d '' path; do
  [ -f "$path" ] && [ ! -L "$path" ] || continue
  first=$(head -c 2 "$path" | tr -d '\000')
  case $path in
    *.cc | *.cpp | *.c | *.h | *.hpp | *.h.in) comment='//' ;;
    *.cmake | *.cmake.in | CMakeLists.txt | */CMakeLists.txt | *.sh | *.py) comment='#' ;;
    *) [ "$first" = '#!' ] || continue; comment='#' ;;
  esac
  head -n 3 "$path" | grep -qF "$licence" && continue
  if [ "$first" = '#!' ]; then
    sed -i "1a $comment $licence" "$path"
  elif [ -s "$path" ]; then
    sed -i "1i $comment $licence" "$path"
  else
    printf '%s %s\n' "$comment" "$licence" >"$path"
  fi
  echo "$path"
done
