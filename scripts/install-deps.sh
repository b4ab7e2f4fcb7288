#!/usr/bin/env bash
# Installs every Debian package Lumadex needs to build, run and test.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-multimedia-dev
  # Qt Multimedia reaches webcams through GStreamer on Debian 12: the video4linux
  # source and device list (good), the colour conversion and app sink (base).
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libgl1-mesa-dev
  libsqlcipher-dev sqlcipher
  libxlsxwriter-dev libminizip-dev libfreexl-dev zlib1g-dev
  libzint-dev
  # Printing asks CUPS whether a printer's queue takes the job.
  libcups2-dev
  # The status bar reads the Caps Lock and Num Lock indicators through XKB.
  libxcb-xkb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth zbar-tools poppler-utils
  fonts-liberation fonts-dejavu-core
)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
