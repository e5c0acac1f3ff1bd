#!/usr/bin/env bash
# SIGTERM and SIGINT end the real program the way closing its window does: exit status 0, the stores'
# lock files and the instance's socket and lock are gone.
set -euo pipefail
bin_dir=$1
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL $pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Windows come and go while Qt starts; a search can trip over one that just went, so it is repeated.
wait_for_window() {
  for _ in $(seq 300); do
    xdotool search --name '^Mirelo v' >/dev/null 2>&1 && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
unset QT_QPA_PLATFORM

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
