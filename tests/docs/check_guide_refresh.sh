#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The daily refresh of the sysop's guide: the crontab line and the systemd service it shows
# are taken from the guide and run, with the downloads served from a local HTTP server on
# 127.0.0.1 (zip archives of the importers' synthetic test files, a weekly and a daily made
# after it) and the install paths mapped into a scratch directory, against a small invented
# live directory; each must switch it to the imported generation, the daily's licence in it.
# The unit files are checked with `systemd-analyze verify` when it is installed.
# Usage: check_guide_refresh.sh KELDRUN_ADMIN GUIDE IMPORT_DATA_DIR INSTALLED_BINDIR SERVE_PY
# (INSTALLED_BINDIR: where the Debian package puts the programs, e.g. /usr/bin; SERVE_PY:
# the test HTTP server of tests/fetch.)
set -uo pipefail
admin=$(realpath "$1") guide=$2 data=$3 bindir=$4 serve=$5
readonly skipped=77
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

source "$(dirname "$0")/../support/local_http_server.sh"
source "$(dirname "$0")/../support/well_formed_copy.sh"

# The lines of every fenced block opened with "```KIND", in order.
blocks_of() {
  awk -v open="\`\`\`$1" '$0 == open { inside = 1; next }
                          inside && $0 == "```" { inside = 0; print "" ; next }
                          inside { print }' "$guide"
}

# ---- what the guide shows ---------------------------------------------------------------
cron_lines=()
while IFS= read -r line; do
  [[ -z $line || $line == \#* ]] && continue
  cron_lines+=("$line")
done < <(blocks_of crontab)
[ ${#cron_lines[@]} -ge 1 ] || fail "the guide shows no crontab line"

mkdir -p "$work/units"
unit=""
while IFS= read -r line; do
  if [[ $line =~ ^#\ /etc/systemd/system/([A-Za-z0-9_.-]+)$ ]]; then
    unit=$work/units/${BASH_REMATCH[1]}
    : >"$unit"
  elif [ -n "$unit" ]; then
    printf '%s\n' "$line" >>"$unit"
  fi
done < <(blocks_of ini)
service=$work/units/keldrun-update.service timer=$work/units/keldrun-update.timer
[ -f "$service" ] || fail "the guide shows no keldrun-update.service"
[ -f "$timer" ] || fail "the guide shows no keldrun-update.timer"
[ $failures -eq 0 ] || exit 1

# The downloads come from the places the guide to loading real data names: the addresses
# the fetch commands use unless told otherwise.
loading=$(dirname "$guide")/loading-real-data.md
default_base() {  # SUBCOMMAND: the default of its --base-url, as its help gives it
  "$admin" "$1" --help | tr -s ' \n' ' ' | sed -n 's/.*(default \(https:[^ )]*\)).*/\1/p'
}
uls_base=$(default_base fetch-uls) ised_base=$(default_base fetch-ised)
for url in "$uls_base/complete/l_amat.zip" "$uls_base/daily/l_am_sun.zip" \
  "$ised_base/amateur_delim.zip"; do
  grep -qF "$url" "$loading" || fail "$url is not an address loading-real-data.md gives"
done

# ---- the stand-ins for the downloads -----------------------------------------------------
if "$admin" import-uls --help 2>&1 | grep -q "without zip support"; then
  echo "skipped: this keldrun-admin reads no zip archives"
  exit $skipped
fi
make_zip() {  # ZIP FILES...: a zip archive of the files, without their folders
  local out=$1
  shift
  if command -v python3 >/dev/null 2>&1; then
    python3 - "$out" "$@" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for path in sys.argv[2:]:
        z.write(path, os.path.basename(path))
PY
  elif command -v zip >/dev/null 2>&1; then
    zip -qj "$out" "$@"
  else
    return 1
  fi
}
well_formed import-uls "$data/uls" "$work/uls"
well_formed import-ised "$data/ised/amateur_delim.txt" "$work/amateur_delim.txt"
# A daily of the day after the weekly (its counts file says Sunday 1 March 2026): a new
# licence, QN8NEW.
mkdir -p "$work/daily"
printf 'File Creation Date: Mon Mar 02 06:10:00 EST 2026\r\n' >"$work/daily/counts"
printf '%s\r\n' "HD|900000301|0099000301||QN8NEW|A|HA|03/02/2026|03/02/2036||||||||||N||||||||||||||||||||||||03/02/2026|03/02/2026|||||||||||||||" >"$work/daily/HD.dat"
printf '%s\r\n' "EN|900000301|0099000301||QN8NEW|L|L99000301|Newcomer, Finn|Finn||Newcomer|||||5 Fresh Start Rd|Beginville|OH|43999|||000|0099000301|I||||||" >"$work/daily/EN.dat"
printf '%s\r\n' "AM|900000301|0099000301||QN8NEW|T|D|8||||||||||" >"$work/daily/AM.dat"
www=$work/www
mkdir -p "$www/uls/complete" "$www/uls/daily" "$www/ised"
if ! make_zip "$www/uls/complete/l_amat.zip" "$work"/uls/*.dat "$work/uls/counts" ||
  ! make_zip "$www/uls/daily/l_am_sun.zip" "$work"/daily/* ||
  ! make_zip "$www/ised/amateur_delim.zip" "$work/amateur_delim.txt"; then
  echo "skipped: neither python3 nor zip to make the archives with"
  exit $skipped
fi
command -v python3 >/dev/null || {
  echo "skipped: no python3 for the test server"
  exit $skipped
}
start_test_server "$serve" "$www" "$work/requests.log" 300
local_base=$test_server_base

# ---- running a documented job --------------------------------------------------------------
# A door directory in the scratch directory stands for /srv/bbs/kd: a live directory built
# from an invented sample, and the folder the downloads go to.
fresh_door_directory() {
  rm -rf "$work/kd" "$work/sample"
  mkdir -p "$work/kd/incoming"
  "$admin" sample --records 300 --seed 4 "$work/sample" >/dev/null &&
    "$admin" build --no-progress "$work/sample/records.txt" "$work/kd/db" >/dev/null
}

# A documented path, with the installed tool and the door directory put in the scratch one,
# and the downloads asked of the local server.
map_paths() {
  local text=${1//"$bindir/keldrun-admin"/"$admin"}
  text=${text//"$admin fetch-uls "/"$admin fetch-uls --base-url $local_base/uls --retry-pause 0 "}
  text=${text//"$admin fetch-ised "/"$admin fetch-ised --base-url $local_base/ised --retry-pause 0 "}
  printf '%s' "${text//\/srv\/bbs\/kd/"$work/kd"}"
}

# One documented step in the job's working directory: a cd, or a command.
run_step() {
  local step=$1 what=$2
  case $step in
    cd\ *) cd "$(map_paths "${step#cd }")" || fail "$what: $step" ;;
    *)
      local mapped
      mapped=$(map_paths "$step")
      [[ $step =~ ^"$bindir/keldrun-admin "(fetch-uls|fetch-ised|update)" " ]] ||
        fail "$what: not a fetch or update run as $bindir/keldrun-admin, where the package puts it: $step"
      local word
      for word in $step; do
        [[ $word != /* || $word == "$bindir/keldrun-admin" || $word == /srv/bbs/kd/* ]] ||
          fail "$what: $word lies outside the door directory /srv/bbs/kd"
      done
      [[ $what == *.service && $step =~ [\;\&\|\<\>\$] ]] &&
        fail "$what: systemd runs no shell, so this is no command for it: $step"
      bash -c "$mapped" >>"$work/job.out" 2>>"$work/job.err"
      local status=$?
      [ $status -eq 0 ] || fail "$what: status $status: $(cat "$work/job.out" "$work/job.err")"
      ;;
  esac
}

# After a job: the live directory is the imported one and checks clean, and the sample's
# generation is the previous one.
expect_switched() {
  local what=$1
  grep -q "the new generation is live" "$work/job.out" ||
    fail "$what: no switch reported: $(cat "$work/job.out")"
  grep -q '^QA1AAA' "$work/kd/db/tarvo1.dat" || fail "$what: the US record is not in the directory"
  grep -q '^QN8NEW' "$work/kd/db/tarvo1.dat" ||
    fail "$what: the daily's new licence is not in the directory"
  grep -q "^daily .*l_am_sun.zip created 2026-03-02 06:10:00 EST: applied$" "$work/job.out" ||
    fail "$what: the daily is not reported applied: $(cat "$work/job.out")"
  grep -q '^QV3AAA' "$work/kd/db/tarvo1.dat" ||
    fail "$what: the Canadian record is not in the directory"
  cmp -s "$work/kd/db.keldrun-previous/tarvo1.dat" "$work/sample-generation" ||
    fail "$what: the sample's generation is not the previous one"
  "$admin" check --no-progress "$work/kd/db" >/dev/null || fail "$what: check finds problems"
  [ -e "$work/kd/db.keldrun-staging" ] && fail "$what: the staging directory is left"
  [ -e "$work/kd/db.keldrun-update" ] && fail "$what: the update's folder is left"
}

jobs=0
for line in "${cron_lines[@]}"; do
  read -r minute hour day month weekday command <<<"$line"
  for field in "$minute" "$hour" "$day" "$month" "$weekday"; do
    [[ $field =~ ^[0-9*,/-]+$ ]] || fail "crontab line: '$field' is no time field: $line"
  done
  [[ $command == *%* ]] && fail "crontab line: a % (cron makes it a line end): $line"
  [[ $command == *"keldrun-admin update"* ]] || continue
  run_cron_job() {
    : >"$work/job.out"
    : >"$work/job.err"
    (
      cd "$work/kd" || exit 1
      rest=$command
      while [ -n "$rest" ]; do
        step=${rest%% && *}
        [ "$step" = "$rest" ] && rest="" || rest=${rest#* && }
        run_step "$step" "crontab line"
      done
      exit $failures
    ) || failures=$((failures + 1))
  }
  fresh_door_directory || fail "cannot make the sample directory"
  cp "$work/kd/db/tarvo1.dat" "$work/sample-generation"
  run_cron_job
  expect_switched "crontab line"
  # The next day, nothing published anew: every file is asked for with its time, none sent.
  : >"$work/requests.log"
  run_cron_job
  grep -q ' 200$' "$work/requests.log" &&
    fail "crontab line, second run: files sent again: $(cat "$work/requests.log")"
  grep -q "incoming/l_amat.zip: unchanged$" "$work/job.out" ||
    fail "crontab line, second run: the weekly is not unchanged: $(cat "$work/job.out")"
  grep -q "the records are the same as the live generation's; nothing switched$" "$work/job.out" ||
    fail "crontab line, second run: the same records switched: $(cat "$work/job.out")"
  jobs=$((jobs + 1))
done

fresh_door_directory || fail "cannot make the sample directory"
cp "$work/kd/db/tarvo1.dat" "$work/sample-generation"
: >"$work/job.out"
: >"$work/job.err"
(
  directory=$(sed -n 's/^WorkingDirectory=//p' "$service")
  cd "$(map_paths "${directory:-/}")" || exit 1
  while IFS= read -r step; do
    run_step "$step" "keldrun-update.service"
  done < <(sed -n 's/^ExecStartPre=//p; s/^ExecStart=//p' "$service")
  exit $failures
) || failures=$((failures + 1))
expect_switched "keldrun-update.service"
jobs=$((jobs + 1))

# ---- the unit files --------------------------------------------------------------------------
if command -v systemd-analyze >/dev/null 2>&1; then
  # The program the service starts must exist for verify: the tool built here.
  for file in "$service" "$timer"; do
    text=$(<"$file")
    printf '%s\n' "${text//"$bindir/keldrun-admin"/"$admin"}" >"$file"
  done
  if ! SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no "$timer" "$service" \
    >"$work/verify.txt" 2>&1; then
    fail "systemd-analyze verify: $(cat "$work/verify.txt")"
  fi
  verified="unit files verified"
else
  verified="systemd-analyze not installed, unit files not verified"
fi

[ $failures -eq 0 ] || exit 1
echo "guide refresh: $jobs documented jobs switched the directory; $verified"
