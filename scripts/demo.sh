#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tries KELDRUN out at the terminal: builds the programs, makes an invented directory of
# 50,000 stations once (kept under build/demo/), builds its databases and white pages,
# sets up a door installation beside it and starts a session the way the board would.
#
#   scripts/demo.sh                 an interactive session (type ? for help, M to leave)
#   scripts/demo.sh --script FILE   the same, reading the typed lines from FILE
#   scripts/demo.sh --spanish       the session of the second demo user, in Spanish
#
# Environment: KELDRUN_BUILD_DIR (default build), KELDRUN_DEMO_DIR (default
# BUILD/demo), KELDRUN_DEMO_RECORDS (default 50000), KELDRUN_DEMO_SKIP_BUILD=1 to use the
# programs already built in KELDRUN_BUILD_DIR.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELDRUN_BUILD_DIR:-$root/build}"
demo="${KELDRUN_DEMO_DIR:-$build/demo}"
records="${KELDRUN_DEMO_RECORDS:-50000}"
script=""
session="Q1DEM"
record=0

while [ $# -gt 0 ]; do
  case "$1" in
    --script)
      [ $# -ge 2 ] || { echo "demo.sh: --script needs a file" >&2; exit 2; }
      script="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
      shift 2 ;;
    --spanish) session="Q2DEM"; record=1; shift ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
done

say() { echo "demo: $*" >&2; }

if [ -z "${KELDRUN_DEMO_SKIP_BUILD:-}" ]; then
  # What a fresh machine lacks (compiler, cmake, ninja, libraries) is installed first.
  source "$root/scripts/setup.sh"
  say "building into $build"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja >&2
  fi
  ninja -C "$build" >&2
fi
admin="$build/keldrun-admin"
door_program="$build/keldrun"
for program in "$admin" "$door_program"; do
  [ -x "$program" ] || { say "missing $program; build first"; exit 1; }
done

mkdir -p "$demo"
demo="$(cd "$demo" && pwd)"
# The door finds its configuration from its own path: everything up to the first "."
# followed by ".CFG", in a room of 79 characters.
case "$demo" in
  *.*) say "the demo directory $demo has a '.' in its path; the door would look for its"
       say "configuration in the wrong place. Set KELDRUN_DEMO_DIR to a path without dots."
       exit 1 ;;
esac
if [ $(( ${#demo} + 17 )) -gt 79 ]; then
  say "the demo directory $demo is too long a path for the door (79 characters in all);"
  say "set KELDRUN_DEMO_DIR to a shorter one."
  exit 1
fi

if [ ! -s "$demo/records.txt" ]; then
  say "inventing $records stations"
  "$admin" sample --records "$records" --seed 1 "$demo" >&2
fi
if [ ! -s "$demo/db/tarvo1.dat" ] || [ "$demo/records.txt" -nt "$demo/db/tarvo1.dat" ]; then
  say "building the databases"
  "$admin" build "$demo/records.txt" "$demo/db/" >&2
fi
if [ ! -s "$demo/host/wp/VOXA_WP.NDX" ] || [ "$demo/whitepages.txt" -nt "$demo/host/wp/VOXA_WP.NDX" ]; then
  say "building the white pages"
  mkdir -p "$demo/host"
  "$admin" whitepages "$demo/whitepages.txt" "$demo/host/" >&2
fi

# The installation: paths in the configuration files are relative to the demo directory,
# which is the working directory of the session.
mkdir -p "$demo/door" "$demo/state" "$demo/cat" "$demo/host"
cp "$root/data/catalogues/english.cat" "$root/data/catalogues/spanish.cat" "$demo/cat/"
ln -sf "$door_program" "$demo/door/KELDRUN.EXE"
printf '%s\r\n' \
  "; KELDRUN.CFG of the demo: host configuration, state and database directories," \
  "; page size, then the catalogues (language 0 and default, then language 1)." \
  "host/HOST.CFG" "state/" "db/" "20" "cat/english.cat" "cat/spanish.cat" \
  > "$demo/door/KELDRUN.CFG"
printf '%s\r\n' \
  "# HOST.CFG of the demo board: the door reads counted lines 4, 5, 11 and 12." \
  "DEMO BOARD" "NODE 1" "38400" "the KELDRUN demo board" "host/" \
  "6" "7" "8" "9" "10" "the demo sysop" "the demo desk" \
  > "$demo/host/HOST.CFG"
# INF.SYS: two users of 360 bytes each; call sign at 0, language at 93, name at 139.
inf="$demo/host/INF.SYS"
head -c 720 /dev/zero > "$inf"
put() { printf "$3" | dd of="$inf" bs=1 seek="$(( $1 * 360 + $2 ))" conv=notrunc status=none; }
put 0 0 'Q1DEM'; put 0 139 'Demo User'
put 1 0 'Q2DEM'; put 1 139 'Usuario Demo'; put 1 93 '\001'

# Something to look for, taken from the sample itself.
call="$(awk -F'|' 'NR == 1 { print $1 }' "$demo/whitepages.txt")"
line="$(awk -F'|' -v call="$call" '$1 == call { print; exit }' "$demo/records.txt")"
last="$(awk -F'|' 'NF == 15 && $4 != "" { n[$3]++ }
  END { for (name in n) if (n[name] > best) { best = n[name]; top = name }; print top }' \
  "$demo/records.txt")"
IFS='|' read -r _ _ _ _ _ _ city state zip _ <<< "$line"
say "ready. Things to try:"
say "  C, then the call sign $call"
say "  N, then the last name $last, a first name from the list, then an initial"
say "  Z, then the ZIP or postal code $zip"
say "  S, then the state $state, then the city $city"
say "  ? for help at any prompt, M to leave"

cd "$demo"
exec "$admin" host --door "$demo/door/KELDRUN.EXE" --session "$session" --record "$record" \
  ${script:+--script "$script"}
