#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` into an empty prefix gives the installed layout: the door and the tool in
# bin, catalogues and examples in share/keldrun, the guides, copyright file and changelog in
# share/doc/keldrun, the compressed manual pages in share/man/man8, the lintian overrides,
# nothing else; the installed tool runs; the installed door, set up
# with the installed example configuration files as they stand (their DOS drive C: mapped
# onto a scratch directory), welcomes a new session in each shipped language.
# Usage: check_install_layout.sh CMAKE BUILD_DIR
set -uo pipefail
cmake=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

if ! "$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log" >&2
  rm -f "$prefix.log"
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi
rm -f "$prefix.log"

failures=0
for path in bin/keldrun bin/keldrun-admin; do
  [ -x "$prefix/$path" ] || { echo "FAIL: $path is not an installed program" >&2; failures=$((failures + 1)); }
done
for path in share/keldrun/catalogues/english.cat share/keldrun/catalogues/spanish.cat \
  share/keldrun/examples/KELDRUN.CFG share/keldrun/examples/HOST.CFG \
  share/doc/keldrun/README.md share/doc/keldrun/sysop-guide.md \
  share/doc/keldrun/loading-real-data.md share/doc/keldrun/copyright \
  share/doc/keldrun/changelog.Debian.gz share/lintian/overrides/keldrun \
  share/man/man8/keldrun.8.gz share/man/man8/keldrun-admin.8.gz; do
  [ -s "$prefix/$path" ] || { echo "FAIL: $path is missing" >&2; failures=$((failures + 1)); }
done
# Nothing of the build or the tests is installed beside them.
unexpected=$(cd "$prefix" && find . -type f | grep -v -e '^\./bin/keldrun$' -e '^\./bin/keldrun-admin$' \
  -e '^\./share/keldrun/catalogues/' -e '^\./share/keldrun/examples/' -e '^\./share/doc/keldrun/' \
  -e '^\./share/man/man8/keldrun\(-admin\)\{0,1\}\.8\.gz$' \
  -e '^\./share/lintian/overrides/keldrun$')
[ -z "$unexpected" ] || { echo "FAIL: unexpected files installed: $unexpected" >&2; failures=$((failures + 1)); }
"$prefix/bin/keldrun-admin" --version >/dev/null || { echo "FAIL: installed keldrun-admin does not run" >&2; failures=$((failures + 1)); }

# The installed manual pages name the files where this install put them.
for page in keldrun keldrun-admin; do
  text=$(gzip -dc "$prefix/share/man/man8/$page.8.gz") || text=""
  grep -qF "$prefix/share/keldrun/catalogues/" <<<"$text" ||
    { echo "FAIL: the installed $page(8) does not name $prefix/share/keldrun/catalogues/" >&2; failures=$((failures + 1)); }
  if grep -q '/usr/share/\|/usr/bin/' <<<"$text"; then
    echo "FAIL: the installed $page(8) names /usr/share or /usr/bin under the prefix $prefix" >&2
    failures=$((failures + 1))
  fi
done

# The examples name C:\BBS\ and C:\DOORS\: the door maps drive C: onto a scratch directory
# (KELDRUN_DRIVE_C), so the files run unchanged. The door's own path holds no ".", so that its
# configuration is looked for beside it, as C:\DOORS\KELDRUN.EXE reads C:\DOORS\KELDRUN.CFG.
drive=$(mktemp -d "${TMPDIR:-/tmp}/keldrun-examples-XXXXXX")
trap 'rm -rf "$prefix" "$drive"' EXIT
mkdir -p "$drive/BBS" "$drive/DOORS/KELDRUN/STATE" "$drive/DOORS/KELDRUN/DB"
cp "$prefix/share/keldrun/examples/HOST.CFG" "$drive/BBS/HOST.CFG"
cp "$prefix/share/keldrun/examples/KELDRUN.CFG" "$drive/DOORS/KELDRUN.CFG"
cp "$prefix/bin/keldrun" "$drive/DOORS/KELDRUN.EXE"
cp "$prefix/share/keldrun/catalogues/english.cat" "$drive/DOORS/KELDRUN/ENGLISH.CAT"
cp "$prefix/share/keldrun/catalogues/spanish.cat" "$drive/DOORS/KELDRUN/SPANISH.CAT"
# Two user records of 360 bytes: language 0 and language 1 (the byte at offset 93).
head -c 720 /dev/zero >"$drive/BBS/INF.SYS"
printf '\001' | dd of="$drive/BBS/INF.SYS" bs=1 seek=453 conv=notrunc status=none
for record in 0 1; do
  out=$(cd "$drive" && KELDRUN_DRIVE_C="$drive" "$drive/DOORS/KELDRUN.EXE" QX1ZZ 0 - "$record")
  status=$?
  first_line=${out%%$'\n'*}
  if [ "$status" -ne 1 ] || [ "$first_line" != "KELDRUN.EXE Version 0.01" ] ||
    [ "$(printf '%s\n' "$out" | wc -l)" -lt 4 ] || [ ! -s "$drive/DOORS/KELDRUN/STATE/QX1ZZ" ]; then
    echo "FAIL: the door on the installed examples (record $record) did not welcome the user" \
      "(status $status):" >&2
    printf '%s\n' "$out" >&2
    failures=$((failures + 1))
  fi
  rm -f "$drive/DOORS/KELDRUN/STATE/QX1ZZ"
  # Each language's welcome is its own catalogue's message 2.
  printf '%s\n' "$out" >"$drive/welcome.$record"
done
if cmp -s "$drive/welcome.0" "$drive/welcome.1"; then
  echo "FAIL: language 1 of the installed examples did not get its own catalogue" >&2
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] || exit 1
echo "install layout: $(cd "$prefix" && find . -type f | wc -l) files in place"
