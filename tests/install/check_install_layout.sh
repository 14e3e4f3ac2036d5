#!/usr/bin/env bash
# `cmake --install` into an empty prefix gives the installed layout: the door and the tool in
# bin, catalogues and examples in share/keldrun, the guides in share/doc/keldrun, the manual
# pages in share/man/man8, nothing else; the installed tool runs.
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
  share/doc/keldrun/loading-real-data.md \
  share/man/man8/keldrun.8 share/man/man8/keldrun-admin.8; do
  [ -s "$prefix/$path" ] || { echo "FAIL: $path is missing" >&2; failures=$((failures + 1)); }
done
# Nothing of the build or the tests is installed beside them.
unexpected=$(cd "$prefix" && find . -type f | grep -v -e '^\./bin/keldrun$' -e '^\./bin/keldrun-admin$' \
  -e '^\./share/keldrun/catalogues/' -e '^\./share/keldrun/examples/' -e '^\./share/doc/keldrun/' \
  -e '^\./share/man/man8/keldrun\(-admin\)\{0,1\}\.8$')
[ -z "$unexpected" ] || { echo "FAIL: unexpected files installed: $unexpected" >&2; failures=$((failures + 1)); }
"$prefix/bin/keldrun-admin" --version >/dev/null || { echo "FAIL: installed keldrun-admin does not run" >&2; failures=$((failures + 1)); }

[ $failures -eq 0 ] || exit 1
echo "install layout: $(cd "$prefix" && find . -type f | wc -l) files in place"
