#!/usr/bin/env bash
# `cmake --install` puts the four programs in bin/, a valid desktop entry, the icon in the hicolor theme
# (SVG and PNG sizes) and valid AppStream metainfo.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for component in player portal demo; do
  cmake --install "$build_dir" --prefix "$work/usr" --component $component >/dev/null
done
for program in mirelo mirelo-cli mirelo-portal mirelo-demo-provider; do
  [ -x "$work/usr/bin/$program" ] || fail "bin/$program not installed"
done

app=org.mirelo.Mirelo
share=$work/usr/share
desktop-file-validate "$share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$share/metainfo/$app.metainfo.xml" >"$work/appstream.out" 2>&1 ||
  fail "metainfo: $(cat "$work/appstream.out")"
grep -q "^Exec=mirelo$" "$share/applications/$app.desktop" || fail "desktop entry does not start mirelo"
grep -q "^Icon=$app$" "$share/applications/$app.desktop" || fail "desktop entry names another icon"

[ -s "$share/icons/hicolor/scalable/apps/$app.svg" ] || fail "no scalable icon"
for size in 16 24 32 48 64 128 256 512; do
  png=$share/icons/hicolor/${size}x${size}/apps/$app.png
  [ -s "$png" ] || fail "no ${size}px icon"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png: $(identify "$png")"
done
[ -s "$work/usr/lib/systemd/system/mirelo-portal.service" ] || fail "no systemd unit for the portal"
echo "install: passed"
