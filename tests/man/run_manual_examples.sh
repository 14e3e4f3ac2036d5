#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The EXAMPLES of the installed manual pages run as written: the build is installed into a
# scratch prefix, the command blocks of keldrun(8)'s EXAMPLES and then keldrun-admin(8)'s are
# taken from the installed (compressed) pages, which name the prefix's own paths, and run in
# order in one empty directory with the prefix's bin first on PATH, as the guide's blocks are
# run. The licence downloads are stood in for by zip archives of the importers' synthetic
# test files, without their deliberately malformed rows.
# Usage: run_manual_examples.sh CMAKE BUILD_DIR IMPORT_DATA_DIR
set -uo pipefail
cmake=$1 build=$2 data=$3
readonly skipped=77
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# No "." in the scratch paths: the door cuts its configuration's name at the first one.
work=$(mktemp -d "${TMPDIR:-/tmp}/keldrun-man-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi
admin=$prefix/bin/keldrun-admin

# The command lines of the EXAMPLES section of an installed page, roff escapes undone.
examples_of() {
  gzip -dc "$prefix/share/man/man8/$1.8.gz" | awk '
    /^\.SH / { inside = ($0 == ".SH EXAMPLES"); next }
    inside && $0 == ".nf" { block = 1; next }
    inside && $0 == ".fi" { block = 0; print ""; next }
    inside && block { print }' |
    sed -e 's/\\-/-/g' -e 's/\\(aq/'"'"'/g' -e 's/\\&//g' -e 's/\\e/\\/g'
}

# ---- the stand-ins for the downloads ------------------------------------------------------
if "$admin" import-uls --help 2>&1 | grep -q "without zip support"; then
  echo "skipped: this keldrun-admin reads no zip archives"
  exit $skipped
fi
command -v python3 >/dev/null 2>&1 || { echo "skipped: no python3 to make the archives with"; exit $skipped; }
make_zip() {  # ZIP FILES...: a zip archive of the files, without their folders
  python3 - "$@" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for path in sys.argv[2:]:
        z.write(path, os.path.basename(path))
PY
}
source "$(dirname "$0")/../support/well_formed_copy.sh"
mkdir -p "$work/inputs" "$work/run"
well_formed import-uls "$data/uls" "$work/inputs/uls"
well_formed import-ised "$data/ised/amateur_delim.txt" "$work/inputs/amateur_delim.txt"
make_zip "$work/run/l_amat.zip" "$work/inputs"/uls/*.dat || fail "cannot make l_amat.zip"
make_zip "$work/run/amateur_delim.zip" "$work/inputs/amateur_delim.txt" ||
  fail "cannot make amateur_delim.zip"
[ $failures -eq 0 ] || exit 1

# ---- the examples ---------------------------------------------------------------------------
script=$work/examples.sh
{
  echo "set -euo pipefail"
  for page in keldrun keldrun-admin; do
    echo "# $page(8)"
    examples_of "$page"
  done
} >"$script"
grep -q "keldrun W1AW 0 - 0" "$script" || fail "keldrun(8) EXAMPLES show no first run of a session"
grep -q "keldrun-admin doctor" "$script" || fail "keldrun-admin(8) EXAMPLES show no doctor"
(cd "$work/run" && PATH="$prefix/bin:$PATH" bash "$script" </dev/null >"$work/out" 2>"$work/err")
status=$?
if [ $status -ne 0 ]; then
  fail "the EXAMPLES ended with status $status:"
  cat "$script" "$work/out" "$work/err" >&2
fi
# What the examples say they do.
grep -q '^KELDRUN.EXE Version 0.01$' "$work/out" || fail "the first run printed no version line"
[ "$(grep -c "status 1$" "$work/out")" -eq 3 ] || fail "the three runs did not each end with status 1"
[ -s "$work/run/state/W1AW" ] || fail "no state file for W1AW"
grep -q 'doctor: no problems' "$work/out" || fail "doctor found problems: $(grep problem "$work/out")"

[ $failures -eq 0 ] || exit 1
echo "manual pages: the EXAMPLES of keldrun(8) and keldrun-admin(8) run as written"
