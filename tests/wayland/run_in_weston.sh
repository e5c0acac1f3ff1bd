#!/bin/sh
# Runs a command as the only client of a weston of its own: a private runtime folder (mode 0700) with its own
# socket, and no X display for the command to fall back on. weston draws into the X server this script runs
# in (Xvfb in the tests) rather than with its headless backend: that backend has no seat, and Qt 6.4's Wayland
# client crashes creating a text field on a compositor without one; every desktop compositor has a seat.
set -u
runtime=$(mktemp -d "${TMPDIR:-/tmp}/mirelo-wayland.XXXXXX") || exit 1
socket=mirelo-wayland
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --width=1280 --height=720 \
    --socket=$socket --no-config --idle-time=0 --log="$runtime/weston.log" >/dev/null 2>&1 &
weston=$!
trap 'kill $weston 2>/dev/null; wait $weston 2>/dev/null; rm -rf "$runtime"' EXIT INT TERM

# The socket appears once weston takes clients: up to 20 s.
tries=0
while [ ! -S "$runtime/$socket" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 400 ] || ! kill -0 $weston 2>/dev/null; then
        echo "run_in_weston: weston did not start; its log:" >&2
        cat "$runtime/weston.log" >&2
        exit 1
    fi
    sleep 0.05
done

unset DISPLAY
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$@"
