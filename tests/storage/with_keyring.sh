#!/usr/bin/env bash
# Runs a command inside a private session bus with a throwaway, unlocked keyring.
set -euo pipefail
if [ -z "${MIRELO_INSIDE_SESSION:-}" ]; then
    MIRELO_INSIDE_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT  # the keyring daemon ends with the session bus
export HOME=$home XDG_RUNTIME_DIR=$home/runtime XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
eval "$(printf 'throwaway' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
"$@"
