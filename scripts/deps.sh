#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the application and the tests
# need. Packages already present are left alone; apt runs only when one is
# missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git mold
  libtorrent-rasterbar-dev libboost-dev libssl-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-tools-dev qt6-l10n-tools
  qcoro-qt6-dev
  qt6-multimedia-dev gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  libvlc-dev vlc-plugin-base
  qt6-svg-dev qt6-webengine-dev
  libxkbcommon-dev libarchive-dev zlib1g-dev libicu-dev libx11-dev libxi-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  dbus dbus-x11 xvfb xauth attr ffmpeg desktop-file-utils imagemagick x11-utils xdotool iproute2
  openbox trayer qt6-gtk-platformtheme curl openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
