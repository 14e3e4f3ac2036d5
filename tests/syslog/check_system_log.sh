#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The door's and the host tool's failures reach the system log: in a mount namespace of its
# own, this test puts a socket of its own at /dev/log (socat receiving datagrams, as a log
# daemon would), makes the door and `keldrun-admin host` fail, and reads the lines they sent.
# What the caller sees and the exit statuses are checked to be unchanged.
#
#   check_system_log.sh KELDRUN_ADMIN KELDRUN_DOOR
#
# Exit status 0 when all passed, 1 when a check failed, 77 when a mount namespace cannot be
# made here or socat is missing.
set -euo pipefail
admin=$(realpath "$1")
door=$(realpath "$2")
command -v socat > /dev/null || { echo "socat is not installed: skipped"; exit 77; }
if [[ ${KELDRUN_IN_LOG_NAMESPACE:-} != 1 ]]; then
  if ! unshare --mount true 2> /dev/null && ! unshare --user --map-root-user --mount true 2> /dev/null; then
    echo "no mount namespace can be made here: skipped"
    exit 77
  fi
  flags=(--mount)
  unshare --mount true 2> /dev/null || flags=(--user --map-root-user --mount)
  exec env KELDRUN_IN_LOG_NAMESPACE=1 unshare "${flags[@]}" bash "$0" "$@"
fi

work=$(mktemp -d /tmp/keldrun-syslog-XXXXXX)
clean_up() {
  kill "${receiver:-0}" 2> /dev/null || true
  wait 2> /dev/null || true
  umount -l /dev 2> /dev/null || true
  umount -l "$work/dev/null" 2> /dev/null || true
  rm -rf "$work" 2> /dev/null || true
}
trap clean_up EXIT
# A /dev of this namespace's own: the real /dev/null, and the test's /dev/log.
mount --make-rprivate / 2> /dev/null || true
mkdir "$work/dev"
touch "$work/dev/null"
mount --bind /dev/null "$work/dev/null"
mount --rbind "$work/dev" /dev
socat -u UNIX-RECV:/dev/log OPEN:"$work/log.txt",creat,append &
receiver=$!
for _ in $(seq 50); do [[ -S /dev/log ]] && break; sleep 0.05; done
[[ -S /dev/log ]] || { echo "FAILED: no /dev/log"; exit 1; }

failed=0
expect() {  # WHAT, CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}

# A door whose program configuration names a host configuration that is not there.
mkdir "$work/door" "$work/state"
ln -s "$door" "$work/door/keldrun"
printf '%s\r\n' "$work/nowhere/HOST.CFG" "$work/state/" "$work/db/" 20 "$work/cat.cat" \
  > "$work/door/keldrun.CFG"
: > "$work/cat.cat"
status=0
out=$("$work/door/keldrun" QX1ZZ 0 - 0) || status=$?
expect "the door's status stays 0" test "$status" -eq 0
expect "the caller sees the report as before" \
  test "$out" = "$work/nowhere/HOST.CFG "
# The program configuration itself missing.
mkdir "$work/bare"
ln -s "$door" "$work/bare/keldrun"
status=0
(cd "$work" && "$work/bare/keldrun" W1AW-2 1 - 0 > "$work/bare.out") || status=$?
expect "without a configuration the status stays 0" test "$status" -eq 0
expect "and the report is unchanged" grep -q "^Configuration file .* cannot be opened.$" "$work/bare.out"
# The host tool: a drop file that is not there, and a door run that fails.
status=0
"$admin" host --door "$work/door/keldrun" --dropfile "$work/none/door32.sys" 2> /dev/null || status=$?
expect "host refuses a missing drop file with status 1" test "$status" -eq 1
status=0
"$admin" host --door "$work/door/keldrun" --session K1ABC --terminal line < /dev/null \
  > /dev/null 2> "$work/host.err" || status=$?
expect "host ends 1 when the door failed" test "$status" -eq 1

sleep 0.2
kill "$receiver" 2> /dev/null || true
wait "$receiver" 2> /dev/null || true
log=$(cat "$work/log.txt" 2> /dev/null || true)
printf '%s\n' "--- the log:" "$log" | tr '\0' '\n'
has() { grep -qF -- "$1" "$work/log.txt"; }
expect "the door's open failure, with the session and the path" \
  has "keldrun[" 
expect "... session QX1ZZ: cannot be opened: $work/nowhere/HOST.CFG" \
  has "session QX1ZZ: cannot be opened: $work/nowhere/HOST.CFG"
expect "the missing program configuration" \
  has "session W1AW-2: the program configuration cannot be opened: "
expect "the host's own failure" \
  has "session GUEST: keldrun-admin host: $work/none/door32.sys: cannot be opened"
expect "the failed run of a host session" \
  has "session K1ABC: cannot be opened: $work/nowhere/HOST.CFG"
expect "an error line of the user facility (priority 11)" has "<11>"
exit "$failed"
