#!/usr/bin/env bash
# Starts the real program in a real X display and checks its window: title, size, fixed size, centred,
# data folder created; a second start on the same data hands over to the first (which logs that it was asked
# to raise its window) and exits 0; with the first frozen, a second start gives up after 2 s with a clear error.
set -euo pipefail
bin_dir=$1
work=$(mktemp -d)
trap 'kill -CONT $pid 2>/dev/null; kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
unset QT_QPA_PLATFORM

fail() { echo "FAIL: $*" >&2; exit 1; }

QT_LOGGING_RULES="mirelo.platform.instance.info=true" "$bin_dir/mirelo" 2>"$work/first.err" &
pid=$!
window=$(timeout 30 xdotool search --sync --name '^Mirelo v' | head -n1) || fail "no window appeared: $(cat "$work/first.err")"

title=$(xdotool getwindowname "$window")
version=$(sed -n 's/^APP_VERSION=//p' "$(dirname "$0")/../../src/assets/.env")
[ "$title" = "Mirelo v$version" ] || fail "title is '$title'"

geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
[ "$width" = 1280 ] && [ "$height" = 720 ] || fail "size is ${width}x${height}"
# The test display is 1600 x 900 without panels.
[ "$x" = 160 ] && [ "$y" = 90 ] || fail "position is $x,$y"

hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q "program specified minimum size: 1280 by 720" <<<"$hints" || fail "no fixed minimum size: $hints"
grep -q "program specified maximum size: 1280 by 720" <<<"$hints" || fail "no fixed maximum size: $hints"

[ -f "$XDG_DATA_HOME/mirelo/localData/hive-mirelo-box.store" ] || fail "core store not created"

timeout 30 "$bin_dir/mirelo" 2>"$work/second.err" || fail "second start exited with $?: $(cat "$work/second.err")"
grep -q "raise requested by a second start" "$work/first.err" || fail "first instance was not asked: $(cat "$work/first.err")"
kill -0 $pid 2>/dev/null || fail "first instance ended"

# A frozen first instance accepts the connection but never answers.
kill -STOP $pid
set +e
started=$(date +%s%N)
timeout 30 "$bin_dir/mirelo" 2>"$work/third.err"
status=$?
waited=$((($(date +%s%N) - started) / 1000000))
set -e
kill -CONT $pid
[ "$status" = 1 ] || fail "start beside a frozen instance exited with $status"
grep -q "Mirelo is already running" "$work/third.err" || fail "start beside a frozen instance said: $(cat "$work/third.err")"
[ "$waited" -ge 1900 ] || fail "gave up after $waited ms"

echo "window_startup: 1 passed, 0 failed"
