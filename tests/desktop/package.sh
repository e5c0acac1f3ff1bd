#!/usr/bin/env bash
# The Debian packages from a built tree: lintian finds no error; apt installs them; the programs run; the
# portal's system user, state folder and unit are there (not started: no systemd runs here); a purge
# takes everything away again.
set -euo pipefail
build_dir=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then echo "SKIP: installing packages needs root"; exit 77; fi
if dpkg-query -W -f='${Status}' mirelo mirelo-portal 2>/dev/null | grep -q "install ok"; then
  echo "SKIP: mirelo packages are installed on this machine; not touching them"; exit 77
fi
work=$(mktemp -d)
trap 'apt-get purge -y -q mirelo mirelo-portal >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || fail "cpack: $(cat "$work/cpack.log")"
player=$(ls "$work"/out/mirelo_*.deb)
portal=$(ls "$work"/out/mirelo-portal_*.deb)

lintian --fail-on error --no-tag-display-limit "$player" "$portal" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.log")"
dpkg-deb -f "$player" Depends | grep -q "libmpv" || fail "no library dependencies: $(dpkg-deb -f "$player" Depends)"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q --no-install-recommends "$player" "$portal" >"$work/apt.log" 2>&1 ||
  fail "apt-get install: $(cat "$work/apt.log")"
version=$(sed -n 's/^APP_VERSION=//p' "$(dirname "$0")/../../src/assets/.env")
[ "$(env -u DISPLAY /usr/bin/mirelo --version)" = "mirelo $version" ] || fail "installed mirelo --version"
# The portal answers --help with its usage (and the status of a usage error).
usage=$(/usr/bin/mirelo-portal --help 2>&1 || true)
grep -q "usage: mirelo-portal serve" <<<"$usage" || fail "installed mirelo-portal --help: $usage"
[ -x /usr/bin/mirelo-cli ] || fail "mirelo-cli not installed"
getent passwd mirelo-portal >/dev/null || fail "no system user mirelo-portal"
[ "$(stat -c %U /var/lib/mirelo-portal)" = mirelo-portal ] || fail "/var/lib/mirelo-portal not owned by its user"
dpkg -L mirelo-portal | grep -q "/systemd/system/mirelo-portal.service$" || fail "no unit installed"

apt-get purge -y -q mirelo mirelo-portal >"$work/purge.log" 2>&1 || fail "purge: $(cat "$work/purge.log")"
[ ! -e /usr/bin/mirelo ] && [ ! -e /usr/bin/mirelo-portal ] || fail "programs left after purge"
[ ! -e /var/lib/mirelo-portal ] || fail "/var/lib/mirelo-portal left after purge"
! dpkg-query -W mirelo mirelo-portal 2>/dev/null | grep -q . || fail "packages still known after purge"
echo "package: passed"
