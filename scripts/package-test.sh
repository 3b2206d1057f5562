#!/usr/bin/env bash
# The Debian packages as a host developer gets them: installs the packages that
# `make package` built (apt-get pulls in their dependencies), builds the install
# test's host project against /usr alone, runs it and the installed tool, and
# removes the packages again (KEEP_PACKAGES=1 keeps them).
#   scripts/package-test.sh PACKAGE_BUILD QT_MAJOR_VERSION
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?the package build folder}
major=${2:-5}
if [ "$major" = 5 ]; then
  package=PhotoUtil
  tool=photoutil
else
  package=PhotoUtil$major
  tool=photoutil$major
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

shopt -s nullglob
debs=("$build"/packages/*.deb)
if [ ${#debs[@]} -eq 0 ]; then
  echo "package-test.sh: no packages in $build/packages (run make package first)" >&2
  exit 1
fi
names=()
for deb in "${debs[@]}"; do
  names+=("$(dpkg-deb --field "$deb" Package)")
done

remove_packages() {
  if [ "${KEEP_PACKAGES:-0}" != 1 ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y "${names[@]}" > /dev/null
  fi
}
trap remove_packages EXIT

local_debs=()
for deb in "${debs[@]}"; do
  local_debs+=("$(realpath "$deb")")
done
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${local_debs[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"; remove_packages' EXIT
cmake -S tests/install/host -B "$work/host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOST_PACKAGE="$package"
cmake --build "$work/host"
QT_QPA_PLATFORM=offscreen "$work/host/photoutil_host"
"/usr/bin/$tool" formats
echo "package-test: ${names[*]} installed, a host built against /usr and ran"
