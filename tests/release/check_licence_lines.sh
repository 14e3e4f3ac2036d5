#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every tracked source file carries the project's licence line, "SPDX-License-Identifier:
# MIT", in its first three lines (after a "#!" line): C and C++ sources and headers, CMake
# files, shell and Python scripts, and every other executable script. Lists the files that
# lack it. Skipped outside a git checkout (a source archive has no list of tracked files).
# Usage: check_licence_lines.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
readonly skipped=77
if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "skipped: $source_dir is not a git checkout"
  exit $skipped
fi

is_source() {  # PATH: a file the licence line belongs in
  case $1 in
    *.cc | *.h | *.c | *.cpp | *.hpp | *.cmake | *.cmake.in | *.h.in | CMakeLists.txt | */CMakeLists.txt | \
      *.sh | *.py) return 0 ;;
  esac
  # Any other script: a tracked file that starts with "#!".
  [ "$(head -c 2 "$source_dir/$1" 2>/dev/null | tr -d '\000')" = "#!" ]
}

missing=()
checked=0
while IFS= read -r -d '' path; do
  [ -f "$source_dir/$path" ] || continue
  is_source "$path" || continue
  checked=$((checked + 1))
  head -n 3 "$source_dir/$path" | grep -q 'SPDX-License-Identifier: MIT' || missing+=("$path")
done < <(git -C "$source_dir" ls-files -z)

if [ ${#missing[@]} -gt 0 ]; then
  echo "FAIL: ${#missing[@]} of $checked source files lack the line 'SPDX-License-Identifier: MIT' in their first three lines:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
echo "licence lines: all $checked source files carry SPDX-License-Identifier: MIT"
