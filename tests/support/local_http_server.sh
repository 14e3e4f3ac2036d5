# SPDX-License-Identifier: MIT
# Sourced by the shell tests that download from the local test server (tests/fetch/serve.py)
# on 127.0.0.1: no request may go through a proxy, the test's scratch directory $work is
# made and removed at exit together with the server, and start_test_server starts it.

unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY all_proxy
export no_proxy='*' NO_PROXY='*'

work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# start_test_server SERVE_PY FOLDER REQUEST_LOG SECONDS: serves FOLDER for at most SECONDS
# and sets test_server_base to its address (http://127.0.0.1:PORT); ends the test with
# status 1 when the server does not start.
start_test_server() {
  python3 "$1" "$2" "$work/port" "$3" "$work/cut" "$work/flaky" "$4" &
  server_pid=$!
  for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
  [ -s "$work/port" ] || {
    echo "FAIL: the test server did not start" >&2
    exit 1
  }
  test_server_base=http://127.0.0.1:$(cat "$work/port")
}
