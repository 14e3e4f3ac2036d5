#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# fetch-uls and fetch-ised against a local HTTP server on 127.0.0.1 (serve.py): the first
# download, a second run that finds nothing changed (304, files untouched), a newer copy on
# the server, a download cut off half-way (the old file stays, nothing else is left), a
# server error that a retry gets past, a body that is no zip archive, a missing daily, and a
# weekly the server lacks.
# Usage: check_fetch.sh KELDRUN_ADMIN SERVE_PY
set -uo pipefail
admin=$(realpath "$1") serve=$2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
command -v python3 >/dev/null || {
  echo "skipped: no python3 for the test server"
  exit 77
}
source "$(dirname "$0")/../support/local_http_server.sh"

www=$work/www
mkdir -p "$www/uls/complete" "$www/uls/daily" "$www/ised" "$work/dl"
# Stand-ins: bytes that start as a zip archive does, of some length.
stand_in() {  # FILE TEXT [TOUCH-DATE]
  { printf 'PK\003\004'; for _ in $(seq 200); do printf '%s\n' "$2"; done; } >"$1"
  touch -d "${3:-2026-03-01 12:00:00 UTC}" "$1"
}
stand_in "$www/uls/complete/l_amat.zip" weekly-one
stand_in "$www/uls/daily/l_am_sun.zip" sunday "2026-03-02 06:00:00 UTC"
stand_in "$www/uls/daily/l_am_mon.zip" monday "2026-03-03 06:00:00 UTC"
stand_in "$www/ised/amateur_delim.zip" canada

start_test_server "$serve" "$www" "$work/log" 120
base=$test_server_base

fetch_uls() {  # fetch-uls with the local addresses; output in $work/out, $work/err
  "$admin" fetch-uls --no-progress --base-url "$base/uls" --retry-pause 0 "$@" "$work/dl" \
    >"$work/out" 2>"$work/err"
}
requests() { grep -c "$1" "$work/log" 2>/dev/null || true; }
inode() { stat -c %i "$1"; }

# ---- the first download ----------------------------------------------------------------
fetch_uls
status=$?
[ $status -eq 0 ] || fail "first fetch: status $status: $(cat "$work/err")"
for name in complete/l_amat.zip daily/l_am_sun.zip daily/l_am_mon.zip; do
  cmp -s "$www/uls/$name" "$work/dl/${name#*/}" || fail "first fetch: ${name#*/} differs"
  [ "$(stat -c %Y "$www/uls/$name")" = "$(stat -c %Y "$work/dl/${name#*/}")" ] ||
    fail "first fetch: ${name#*/} does not keep the server's time"
done
grep -qx "$work/dl/l_amat.zip: downloaded, $(stat -c %s "$www/uls/complete/l_amat.zip") bytes, changed 2026-03-01 12:00:00 UTC" "$work/out" ||
  fail "first fetch: no download line for l_amat.zip: $(cat "$work/out")"
grep -qx "$work/dl/l_am_tue.zip: not published ($base/uls/daily/l_am_tue.zip); left as it was" "$work/out" ||
  fail "first fetch: the missing daily is not named: $(cat "$work/out")"
[ -e "$work/dl/l_am_tue.zip" ] && fail "first fetch: a file for the daily the server lacks"

# ---- nothing changed: conditional requests, files untouched -----------------------------
before=$(inode "$work/dl/l_amat.zip")
: >"$work/log"
fetch_uls || fail "second fetch: status $?: $(cat "$work/err")"
[ "$(requests 'GET /uls/complete/l_amat.zip 304')" = 1 ] ||
  fail "second fetch: the weekly was not asked for with its time: $(cat "$work/log")"
[ "$(requests ' 200$')" = 0 ] || fail "second fetch: something was sent again: $(cat "$work/log")"
grep -qx "$work/dl/l_amat.zip: unchanged" "$work/out" || fail "second fetch: $(cat "$work/out")"
[ "$(inode "$work/dl/l_amat.zip")" = "$before" ] || fail "second fetch: l_amat.zip was rewritten"

# ---- a newer copy on the server ------------------------------------------------------------
stand_in "$www/uls/complete/l_amat.zip" weekly-two "2026-03-08 12:00:00 UTC"
fetch_uls || fail "newer weekly: status $?: $(cat "$work/err")"
cmp -s "$www/uls/complete/l_amat.zip" "$work/dl/l_amat.zip" || fail "newer weekly: not fetched"
cp "$work/dl/l_amat.zip" "$work/kept.zip"

# ---- cut off half-way: the old file stays, nothing else is left ---------------------------
stand_in "$www/uls/complete/l_amat.zip" weekly-three "2026-03-15 12:00:00 UTC"
echo /uls/complete/l_amat.zip >"$work/cut"
: >"$work/log"
fetch_uls --retries 1
status=$?
[ $status -eq 1 ] || fail "cut download: status $status, not 1"
cmp -s "$work/kept.zip" "$work/dl/l_amat.zip" || fail "cut download: the old l_amat.zip is gone"
[ "$(requests 'GET /uls/complete/l_amat.zip')" = 2 ] ||
  fail "cut download: not tried twice: $(cat "$work/log")"
grep -q "^keldrun-admin fetch-uls: $base/uls/complete/l_amat.zip: .* (2 tries); $work/dl/l_amat.zip left as it was$" "$work/err" ||
  fail "cut download: $(cat "$work/err")"
leftovers=$(find "$work/dl" -name '.*')
[ -z "$leftovers" ] || fail "cut download: left behind: $leftovers"
grep -qx "$work/dl/l_am_sun.zip: unchanged" "$work/out" ||
  fail "cut download: the other files were not fetched: $(cat "$work/out")"
: >"$work/cut"

# ---- a server error, then success on the retry ----------------------------------------------
echo /uls/complete/l_amat.zip >"$work/flaky"
fetch_uls --retries 1 || fail "flaky server: status $?: $(cat "$work/err")"
cmp -s "$www/uls/complete/l_amat.zip" "$work/dl/l_amat.zip" || fail "flaky server: not fetched"
: >"$work/flaky"

# ---- a body that is no zip archive (a portal's page) -----------------------------------------
cp "$work/dl/l_amat.zip" "$work/kept.zip"
printf '<html>please log in</html>\n' >"$www/uls/complete/l_amat.zip"
touch -d "2026-03-22 12:00:00 UTC" "$www/uls/complete/l_amat.zip"
fetch_uls --retries 0
[ $? -eq 1 ] || fail "not a zip: not a failure"
grep -q "not a zip archive" "$work/err" || fail "not a zip: $(cat "$work/err")"
cmp -s "$work/kept.zip" "$work/dl/l_amat.zip" || fail "not a zip: the old l_amat.zip is gone"

# ---- a weekly the server lacks is a failure -------------------------------------------------
rm "$www/uls/complete/l_amat.zip"
fetch_uls --retries 0
[ $? -eq 1 ] || fail "no weekly: not a failure"
grep -q "l_amat.zip: not published (HTTP 404) (1 try)" "$work/err" || fail "no weekly: $(cat "$work/err")"

# ---- the Canadian list ------------------------------------------------------------------------
"$admin" fetch-ised --no-progress --base-url "$base/ised" "$work/dl" >"$work/out" 2>"$work/err" ||
  fail "fetch-ised: $(cat "$work/err")"
cmp -s "$www/ised/amateur_delim.zip" "$work/dl/amateur_delim.zip" || fail "fetch-ised: differs"
"$admin" fetch-ised --no-progress --base-url "$base/ised" "$work/dl" >"$work/out" 2>"$work/err"
grep -qx "$work/dl/amateur_delim.zip: unchanged" "$work/out" || fail "fetch-ised again: $(cat "$work/out")"

# ---- bad usage -------------------------------------------------------------------------------
"$admin" fetch-uls --base-url ftp://127.0.0.1/x "$work/dl" >/dev/null 2>"$work/err"
[ $? -eq 2 ] || fail "an ftp base address is not refused as bad usage"

[ $failures -eq 0 ] || exit 1
echo "fetch: every case passed"
