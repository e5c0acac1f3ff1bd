# Sourced by the tests that start the real program: a scratch folder, the program's pid (killed at the end),
# fail, and a wait for its window.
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
