# SPDX-License-Identifier: MIT
# Sourced by the shell tests that run the documented jobs on the importers' test files. Those
# files hold malformed rows on purpose, more than the documented jobs let pass.
# well_formed SUBCOMMAND FILE-OR-FOLDER COPY: COPY is the input without the rows that the
# importer's own --rejects list names. Expects $admin, $work and a fail function.

well_formed() {
  cp -r "$2" "$3"
  "$admin" "$1" --max-malformed 100 --rejects "$work/rejects.txt" "$3" "$work/rows.txt" >/dev/null ||
    fail "$1 of the test files failed"
  sort -t: -k2,2nr "$work/rejects.txt" | while IFS=: read -r file line _; do
    sed -i "${line}d" "$file"
  done
}
