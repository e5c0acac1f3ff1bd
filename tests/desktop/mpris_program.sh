#!/usr/bin/env bash
# The real program on a private session bus of its own: it takes its MPRIS name, answers
# playerctl, and its Quit ends it the way closing the window does (exit 0, no lock left); the name goes.
set -euo pipefail
bin_dir=$1
# Everything the bus starts on demand (a keyring daemon) inherits these folders, not the user's own.
if [ -z "${MIRELO_PRIVATE_BUS:-}" ]; then
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
  export XDG_RUNTIME_DIR=$home/runtime MIRELO_PRIVATE_BUS=1
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  dbus-run-session -- bash "$0" "$@"
  exit
fi
source "$(dirname "$0")/program_run.sh"

"$bin_dir/mirelo" 2>"$work/err" &
pid=$!
wait_for_window || fail "no window: $(cat "$work/err")"
playerctl --list-all | grep -qx mirelo || fail "not on the bus: $(playerctl --list-all 2>&1)"
[ "$(playerctl --player=mirelo status)" = Stopped ] || fail "status: $(playerctl --player=mirelo status 2>&1)"
entry=$(dbus-send --session --print-reply=literal --dest=org.mpris.MediaPlayer2.mirelo /org/mpris/MediaPlayer2 \
  org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2 string:DesktopEntry)
[ "$(echo $entry)" = "variant org.mirelo.Mirelo" ] || fail "desktop entry name: $entry"

dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mirelo /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit not answered"
set +e
timeout 30 tail --pid=$pid -f /dev/null
wait $pid
status=$?
set -e
pid=
[ "$status" = 0 ] || fail "Quit: exited with $status: $(cat "$work/err")"
left=$(ls "$XDG_DATA_HOME"/mirelo/localData/*.lock "$XDG_RUNTIME_DIR"/mirelo-* 2>/dev/null || true)
[ -z "$left" ] || fail "left behind: $left"
! playerctl --list-all 2>/dev/null | grep -qx mirelo || fail "name still taken"
echo "mpris_program: passed"
