#!/usr/bin/env bash
# --version and --help answer without a display (no window object is made); an argument neither the program
# nor Qt knows is refused.
set -euo pipefail
bin_dir=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
version=$(sed -n 's/^APP_VERSION=//p' "$(dirname "$0")/../../src/assets/.env")

out=$("$bin_dir/mirelo" --version) || fail "--version exited with $?"
[ "$out" = "mirelo $version" ] || fail "--version printed '$out'"
out=$("$bin_dir/mirelo" --help) || fail "--help exited with $?"
grep -q "^Usage: mirelo" <<<"$out" || fail "--help printed '$out'"

set +e
QT_QPA_PLATFORM=offscreen "$bin_dir/mirelo" --no-such-option >/dev/null 2>"${TMPDIR:-/tmp}/mirelo-cl.$$"
status=$?
set -e
err=$(cat "${TMPDIR:-/tmp}/mirelo-cl.$$"); rm -f "${TMPDIR:-/tmp}/mirelo-cl.$$"
[ "$status" = 2 ] || fail "an unknown option exited with $status"
grep -q "unexpected argument '--no-such-option'" <<<"$err" || fail "an unknown option said '$err'"
echo "command_line: passed"
