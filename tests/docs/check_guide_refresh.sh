#!/usr/bin/env bash
# The weekly refresh of the sysop's guide: the crontab line and the systemd service it shows
# are taken from the guide and run, with the downloads replaced by zip archives of the
# importers' synthetic test files and the install paths mapped into a scratch directory,
# against a small invented live directory; each must switch it to the imported generation.
# The unit files are checked with `systemd-analyze verify` when it is installed.
# Usage: check_guide_refresh.sh KELDRUN_ADMIN GUIDE IMPORT_DATA_DIR INSTALLED_BINDIR
# (INSTALLED_BINDIR: where the Debian package puts the programs, e.g. /usr/bin.)
set -uo pipefail
admin=$(realpath "$1") guide=$2 data=$3 bindir=$4
readonly skipped=77
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

# The downloads go to the places the guide names: the URLs of the guide to loading real data.
loading=$(dirname "$guide")/loading-real-data.md
for url in $({ printf '%s\n' "${cron_lines[@]}"; cat "$service"; } | grep -o 'https://[^ ]*\.zip'); do
  grep -qF "$url" "$loading" || fail "$url is not the address loading-real-data.md gives"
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
# The test files hold malformed rows on purpose, more than the 1% the documented job lets
# pass: copies without them, the rows found by the importers' own --rejects lists.
well_formed() {  # SUBCOMMAND FILE-OR-FOLDER COPY
  cp -r "$2" "$3"
  "$admin" "$1" --max-malformed 100 --rejects "$work/rejects.txt" "$3" "$work/rows.txt" >/dev/null ||
    fail "$1 of the test files failed"
  sort -t: -k2,2nr "$work/rejects.txt" | while IFS=: read -r file line _; do
    sed -i "${line}d" "$file"
  done
}
well_formed import-uls "$data/uls" "$work/uls"
well_formed import-ised "$data/ised/amateur_delim.txt" "$work/amateur_delim.txt"
if ! make_zip "$work/l_amat.zip" "$work"/uls/*.dat ||
  ! make_zip "$work/amateur_delim.zip" "$work/amateur_delim.txt"; then
  echo "skipped: neither python3 nor zip to make the archives with"
  exit $skipped
fi

# ---- running a documented job --------------------------------------------------------------
# A door directory in the scratch directory stands for /srv/bbs/kd: a live directory built
# from an invented sample, and the folder the downloads go to.
fresh_door_directory() {
  rm -rf "$work/kd" "$work/sample"
  mkdir -p "$work/kd/incoming"
  "$admin" sample --records 300 --seed 4 "$work/sample" >/dev/null &&
    "$admin" build --no-progress "$work/sample/records.txt" "$work/kd/db" >/dev/null
}

# A documented path, with the installed tool and the door directory put in the scratch one.
map_paths() {
  local text=${1//"$bindir/keldrun-admin"/"$admin"}
  printf '%s' "${text//\/srv\/bbs\/kd/"$work/kd"}"
}

# "curl ... -o FILE URL": the archive of the URL's name copied to FILE, in the job's folder.
download() {
  local -a words
  read -r -a words <<<"$1"
  local out="" url="" n
  for ((n = 0; n < ${#words[@]}; ++n)); do
    case ${words[n]} in
      -o) out=${words[n + 1]} ;;
      https://*) url=${words[n]} ;;
    esac
  done
  [[ -n $out && -n $url ]] || {
    fail "a download without -o FILE and a URL: $1"
    return 1
  }
  cp "$work/${url##*/}" "$out" || fail "no stand-in for $url"
}

# One documented step in the job's working directory: a download, a cd, or a command.
run_step() {
  local step=$1 what=$2
  case $step in
    curl\ * | */curl\ *) download "$step" ;;
    cd\ *) cd "$(map_paths "${step#cd }")" || fail "$what: $step" ;;
    *)
      local mapped
      mapped=$(map_paths "$step")
      [[ $step == "$bindir/keldrun-admin update "* ]] ||
        fail "$what: the update is not run as $bindir/keldrun-admin, where the package puts it: $step"
      local word
      for word in $step; do
        [[ $word != /* || $word == "$bindir/keldrun-admin" || $word == /srv/bbs/kd/* ]] ||
          fail "$what: $word lies outside the door directory /srv/bbs/kd"
      done
      [[ $what == *.service && $step =~ [\;\&\|\<\>\$] ]] &&
        fail "$what: systemd runs no shell, so this is no command for it: $step"
      bash -c "$mapped" >"$work/job.out" 2>"$work/job.err"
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
  fresh_door_directory || fail "cannot make the sample directory"
  cp "$work/kd/db/tarvo1.dat" "$work/sample-generation"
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
  expect_switched "crontab line"
  jobs=$((jobs + 1))
done

fresh_door_directory || fail "cannot make the sample directory"
cp "$work/kd/db/tarvo1.dat" "$work/sample-generation"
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
  # The programs the service starts must exist for verify: the tool built here, and curl
  # where this machine has it.
  curl_path=$(command -v curl || echo /bin/true)
  for file in "$service" "$timer"; do
    text=$(<"$file")
    text=${text//"$bindir/keldrun-admin"/"$admin"}
    printf '%s\n' "${text//\/usr\/bin\/curl/"$curl_path"}" >"$file"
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
