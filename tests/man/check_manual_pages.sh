#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual pages keldrun(8) and keldrun-admin(8): both render with `man -l` without a
# warning, carry the project's version, have the sections a sysop looks for, and
# keldrun-admin(8) has a section for every subcommand `keldrun-admin --help` lists, which
# names every option of that subcommand's own --help.
# Usage: check_manual_pages.sh KELDRUN_ADMIN MAN_DIR VERSION
set -uo pipefail
admin=$1 man_dir=$2 version=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() {  # page -> $work/page.txt, warnings in $work/page.err
  MANWIDTH=80 MANPAGER=cat LC_ALL=C man --warnings=w -E ascii -l "$man_dir/$1.8" \
    >"$work/$1.txt" 2>"$work/$1.err"
}

for page in keldrun keldrun-admin; do
  if [ ! -f "$man_dir/$page.8" ]; then
    fail "$man_dir/$page.8 is missing"
    continue
  fi
  render "$page" || fail "man -l $page.8 failed: $(cat "$work/$page.err")"
  [ -s "$work/$page.err" ] && fail "man -l $page.8 warns: $(cat "$work/$page.err")"
  [ -s "$work/$page.txt" ] || fail "$page.8 renders to nothing"
  title=$(echo "$page" | tr a-z A-Z)
  grep -q "^\.TH $title 8 \"[^\"]*\" \"KELDRUN $version\"" "$man_dir/$page.8" ||
    fail "$page.8: its .TH line does not name KELDRUN $version"
  for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    grep -qx "$heading" "$work/$page.txt" || fail "$page(8) has no $heading section"
  done
done
grep -qx "CONFIGURATION" "$work/keldrun.txt" || fail "keldrun(8) has no CONFIGURATION section"

# The subcommands keldrun-admin lists: the first word of each indented line after
# "subcommands:" (in either case).
"$admin" --help >"$work/help.txt" 2>&1 || fail "keldrun-admin --help failed"
mapfile -t subcommands < <(sed -n '/^subcommands:/I,$p' "$work/help.txt" |
  sed -n 's/^  \([a-z][a-z0-9-]*\)\( .*\)\{0,1\}$/\1/p')
[ ${#subcommands[@]} -ge 7 ] || fail "keldrun-admin --help lists ${#subcommands[@]} subcommands"

# The rendered text of one subcommand's section: from its heading (indented three blanks)
# to the next heading of either level.
section_of() {
  awk -v name="$1" '
    $0 == "   " name { inside = 1; next }
    inside && (/^[A-Z]/ || /^   [^ ]/) { exit }
    inside { print }' "$work/keldrun-admin.txt"
}
common=$(awk '$0 == "   Common options" { inside = 1; next }
              inside && (/^[A-Z]/ || /^   [^ ]/) { exit }
              inside { print }' "$work/keldrun-admin.txt")

for subcommand in "${subcommands[@]}"; do
  text=$(section_of "$subcommand")
  if [ -z "$text" ]; then
    fail "keldrun-admin(8) has no section for '$subcommand'"
    continue
  fi
  grep -q "keldrun-admin $subcommand" <<<"$text" ||
    fail "keldrun-admin(8) section '$subcommand' has no synopsis"
  grep -q "Exit status" <<<"$text" || grep -q "Exit status" <<<"$common" ||
    fail "keldrun-admin(8) section '$subcommand' gives no exit status"
  "$admin" "$subcommand" --help >"$work/sub.txt" 2>&1
  for option in $(grep -o -- '--[a-z][a-z-]*' "$work/sub.txt" | sort -u); do
    grep -q -- "$option\b" <<<"$text" || grep -q -- "$option\b" <<<"$common" ||
      fail "keldrun-admin(8) section '$subcommand' does not name $option"
  done
done

[ $failures -eq 0 ] || exit 1
echo "manual pages: ${#subcommands[@]} subcommands documented, no warnings"
