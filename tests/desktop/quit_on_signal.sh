#!/usr/bin/env bash
# SIGTERM and SIGINT end the real program the way closing its window does: exit status 0, the stores'
# lock files and the instance's socket and lock are gone.
set -euo pipefail
bin_dir=$1
source "$(dirname "$0")/program_run.sh"

for signal in TERM INT; do
  export XDG_DATA_HOME=$work/$signal/data XDG_CONFIG_HOME=$work/$signal/config XDG_CACHE_HOME=$work/$signal/cache
  export XDG_RUNTIME_DIR=$work/$signal/runtime
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  store_dir=$XDG_DATA_HOME/mirelo/localData
  "$bin_dir/mirelo" 2>"$work/$signal.err" &
  pid=$!
  wait_for_window || fail "SIG$signal: no window: $(cat "$work/$signal.err")"
  ls "$store_dir"/*.lock >/dev/null 2>&1 || fail "SIG$signal: no store lock while running"
  ls "$XDG_RUNTIME_DIR"/mirelo-*.socket >/dev/null 2>&1 || fail "SIG$signal: no instance socket while running"

  kill -$signal $pid
  set +e
  timeout 30 tail --pid=$pid -f /dev/null
  wait $pid
  status=$?
  set -e
  pid=
  [ "$status" = 0 ] || fail "SIG$signal: exited with $status: $(cat "$work/$signal.err")"
  left=$(ls "$store_dir"/*.lock "$XDG_RUNTIME_DIR"/mirelo-* 2>/dev/null || true)
  [ -z "$left" ] || fail "SIG$signal: left behind: $left"
done
echo "quit_on_signal: passed"
