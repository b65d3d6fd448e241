#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Voxlin need.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev git ccache lld
  qt6-base-dev qt6-base-dev-tools qcoro-qt6-dev fonts-material-design-icons-iconfont
  libbenchmark-dev
  qtkeychain-qt6-dev libssl-dev
  libsodium-dev libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev postgresql
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us wamerican
  pocketsphinx-testdata flite sox
  libxcb1-dev libxcb-xinput-dev libxcb-xtest0-dev libxcb-xkb-dev libxkbcommon-dev
  libxkbcommon-x11-dev
  qt6-declarative-dev qt6-declarative-dev-tools qml6-module-qtqml qml6-module-qtquick
  qml6-module-qtquick-window
  xvfb openbox dbus-daemon dbus-bin at-spi2-core pulseaudio pulseaudio-utils dunst procps
  x11-utils x11-xkb-utils xdotool xterm mousepad xclip
  qt6-multimedia-dev libatspi2.0-dev libglib2.0-dev espeak-ng
  desktop-file-utils qml6-module-qtqml-workerscript x11-xserver-utils dbus-x11 systemd
  fonts-inter qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  qml6-module-qttest libqt6svg6
  qt6-wayland libwayland-dev librust-wayland-protocols-dev sway foot wl-clipboard wtype grim
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
