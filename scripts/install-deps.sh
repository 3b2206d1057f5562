#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Only missing packages are installed; the package index is refreshed once first.
# QT_MAJOR_VERSION (5 by default, or 6) chooses the Qt packages.
set -euo pipefail

case "${QT_MAJOR_VERSION:-5}" in
  5)
    qt_packages=(qtbase5-dev qttools5-dev qttools5-dev-tools qt5-image-formats-plugins libqt5svg5)
    ;;
  6)
    # lrelease and lupdate come in qt6-l10n-tools; the offscreen and xcb
    # platform plugins in libqt6gui6 (with qt6-base-dev), the others in qt6-qpa-plugins,
    # the wayland one in qt6-wayland.
    qt_packages=(qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
                 qt6-image-formats-plugins libqt6svg6 qt6-qpa-plugins qt6-wayland)
    ;;
  *)
    echo "install-deps.sh: QT_MAJOR_VERSION is '${QT_MAJOR_VERSION}'; allowed are 5 and 6" >&2
    exit 2
    ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev
  "${qt_packages[@]}"
  libboost-dev libgoogle-glog-dev libavcodec-dev zlib1g-dev
  libpng-dev libgdk-pixbuf-2.0-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev time
  xvfb xclip xsel xauth libxcb1-dev python3-xlib
  weston wl-clipboard qtwayland5
  # The tool's own Wayland clipboard (libwayland-client, wayland-scanner, the
  # xdg-shell protocol), the private header of Qt's foreign clipboard data it
  # hands the library, and sway (wlroots' data-control protocol) with wtype's
  # virtual keyboard for its suite; setpriv (util-linux) runs sway as nobody.
  libwayland-dev wayland-protocols qtbase5-private-dev qt6-base-private-dev sway wtype
  locales
  g++-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev
  clang libclang-rt-14-dev
  clang-format
  # The benchmarks' photos (5120x2880 PNGs under /usr/share/wallpapers) and
  # their GTK 3 peer, run by Debian's own Python.
  plasma-workspace-wallpapers python3-gi gir1.2-gtk-3.0
)

# The tool's tests run it in German; Qt needs no generated locale for that,
# but the C library's view of the locale should match.
ensure_german_locale() {
  if locale -a 2> /dev/null | grep -qix 'de_DE.utf8'; then
    return 0
  fi
  local SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
  fi
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen > /dev/null
  $SUDO locale-gen > /dev/null
}

# `install-deps.sh --package`: what `make package` and `make package-test` need
# instead: the build dependencies debian/control names (both Qt majors),
# installed by apt from that file, and the checkers.
if [ "${1:-}" = --package ]; then
  packages=(build-essential dpkg-dev git lintian)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
updated=0
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  updated=1
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
if [ "${1:-}" = --package ]; then
  cd "$(dirname "$0")/.."
  if ! dpkg-checkbuilddeps debian/control 2> /dev/null; then
    [ $updated = 1 ] || $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get build-dep -y --no-install-recommends ./
  fi
  exit 0
fi
ensure_german_locale
