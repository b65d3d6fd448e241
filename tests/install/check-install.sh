#!/usr/bin/env bash
# Installs a build into a fresh prefix and checks that everything lands in its XDG place
# under one application id. Needs desktop-file-validate (desktop-file-utils).
#
#   check-install.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: check-install.sh BUILD_DIR}
prefix=$(mktemp -d /tmp/vxinstall.XXXXXX)
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "check-install: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

id=$(sed -n 's/^ *"CFBundleIdentifier": *"\([^"]*\)".*/\1/p' "$prefix/share/voxlin/info.json")
[ -n "$id" ] || fail "share/voxlin/info.json has no CFBundleIdentifier"

for file in bin/voxlin bin/voxlin-server; do
    [ -x "$prefix/$file" ] || fail "$file is missing or not executable"
done
for file in share/voxlin/sounds/Tink.wav share/voxlin/sounds/Pop.wav; do
    [ -s "$prefix/$file" ] || fail "$file is missing"
done

entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no desktop entry named after the id $id"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"

value() { # key
    sed -n "s/^$1=//p" "$entry" | head -n 1
}
exec=$(value Exec)
[ -x "$prefix/bin/${exec%% *}" ] || fail "Exec=$exec is not an installed program"
icon=$(value Icon)
[ "$icon" = "$id" ] || fail "Icon=$icon is not the id $id (the autostart entry names the id)"
[ -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon $icon.svg"
# Qt names a window's class after the application name, Voxlin.
[ "$(value StartupWMClass)" = Voxlin ] || fail "StartupWMClass is not the window class Voxlin"
# Where systemd runs the session, the service starts on the first connection to the address
# the information file names, for every user.
units="$prefix/lib/systemd/user"
address=$(sed -n 's|^ *"VoxlinBackendURL": *"http://\([^/]*\)/.*|\1|p' "$prefix/share/voxlin/info.json")
grep -qx "ListenStream=$address" "$units/voxlin-server.socket" ||
    fail "voxlin-server.socket does not listen on $address"
grep -q "^ExecStart=$prefix/bin/voxlin-server " "$units/voxlin-server.service" ||
    fail "voxlin-server.service does not start the installed service"
[ "$(readlink "$units/sockets.target.wants/voxlin-server.socket")" = ../voxlin-server.socket ] ||
    fail "voxlin-server.socket is not enabled"
echo "check-install: ok ($id)"
