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
  libxlsxwriter-dev libminizip-dev zlib1g-dev
  libzint-dev
  # Printing asks CUPS whether a printer's queue takes the job.
  libcups2-dev
  # The status bar reads the Caps Lock and Num Lock indicators through XKB;
  # a key's press is judged against the X server's time, read through SYNC.
  libxcb-xkb-dev libxcb-sync-dev
  # A written workbook is opened with the desktop's program through xdg-open.
  xdg-utils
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

# A new machine often runs its own package updates at first boot. apt-get
# waits for the dpkg lock itself (DPkg::Lock::Timeout); the package lists' and
# the archives' locks it does not wait for, so a run refused for a lock held
# by another process is tried again, for up to ten minutes in all.
LOCK_WAIT=600
apt_get() {
  local log rc waited=0
  log=$(mktemp)
  while :; do
    rc=0
    $SUDO env LC_ALL=C apt-get -o DPkg::Lock::Timeout=$LOCK_WAIT "$@" 2>"$log" || rc=$?
    cat "$log" >&2
    if [ $rc -eq 0 ] || ! grep -q -e "Could not get lock" -e "Unable to lock" "$log" \
       || [ $waited -ge $LOCK_WAIT ]; then
      rm -f "$log"
      return $rc
    fi
    echo "install-deps: another process holds the package system's lock; waiting" >&2
    sleep 10
    waited=$((waited + 10))
  done
}
if [ ${#missing[@]} -gt 0 ]; then
  apt_get update -q
  apt_get install -y -q --no-install-recommends "${missing[@]}"
fi
