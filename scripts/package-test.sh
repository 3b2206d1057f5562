#!/usr/bin/env bash
# The Debian packages that `make package` built, as a distribution and a host
# developer meet them (`make package-test`):
#   - lintian --fail-on error,warning on the .changes: every package, -dbgsym too;
#   - the six packages installed with one `apt-get install ./...deb`;
#   - for each Qt major, the install test's host project (tests/install/host)
#     built against /usr alone and run, and the installed tool run;
#     dpkg-shlibdeps gives the host its dependency on the library package;
#   - the packages purged: none of their files or folders is left.
# It installs into this system (as root, or through sudo) and purges after
# itself, also when a step fails; KEEP_PACKAGES=1 keeps them installed. It
# refuses to run when one of the packages is installed already.
#   scripts/package-test.sh [PACKAGE_DIR]     (build-deb by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

dir=$(realpath "${1:-build-deb}")
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
fail() {
  echo "package-test: $*" >&2
  exit 1
}

shopt -s nullglob
changes=("$dir"/*.changes)
[ ${#changes[@]} -eq 1 ] || fail "want one .changes file in $dir, found ${#changes[@]} (run make package first)"
debs=()
for deb in "$dir"/*.deb; do
  case "$deb" in
    *-dbgsym_*) ;;
    *) debs+=("$deb") ;;
  esac
done
[ ${#debs[@]} -eq 6 ] || fail "want the six packages in $dir, found ${#debs[@]}"

lintian --fail-on error,warning --display-info "${changes[0]}"
echo "package-test: lintian passes $(basename "${changes[0]}")"

names=()
for deb in "${debs[@]}"; do
  names+=("$(dpkg-deb --field "$deb" Package)")
done
for name in "${names[@]}"; do
  if dpkg-query -W -f='${db:Status-Status}' "$name" 2> /dev/null | grep -qv '^not-installed$'; then
    fail "$name is installed already; remove it first"
  fi
done

# What the packages bring: their files must be gone after the purge, and so
# must every folder that did not exist before.
work=$(mktemp -d)
paths="$work/paths"
for deb in "${debs[@]}"; do
  dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/\?$'
done | sort -u > "$paths"
: > "$work/absent-before"
while read -r path; do
  if [ ! -e "$path" ] && [ ! -L "$path" ]; then
    echo "$path" >> "$work/absent-before"
  fi
done < "$paths"

installed=0
purge() {
  if [ $installed = 1 ] && [ "${KEEP_PACKAGES:-0}" != 1 ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y "${names[@]}" > /dev/null
    installed=0
  fi
}
trap 'purge; rm -rf "$work"' EXIT

local_debs=()
for deb in "${debs[@]}"; do
  local_debs+=("$deb")
done
installed=1
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${local_debs[@]}"

# A package that asks dpkg-shlibdeps for its dependencies, as a host's own
# Debian package would.
mkdir -p "$work/shlibdeps/debian"
printf 'Source: host\n\nPackage: host\nArchitecture: any\n' > "$work/shlibdeps/debian/control"

for major in 5 6; do
  if [ $major = 5 ]; then
    package=PhotoUtil tool=photoutil library_package=libphotoutil0
  else
    package=PhotoUtil6 tool=photoutil6 library_package=libphotoutil6-0
  fi
  host="$work/host-qt$major"
  cmake -S "$source_dir/tests/install/host" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHOST_PACKAGE="$package" > "$work/configure.log" || { cat "$work/configure.log"; fail "host configure ($package)"; }
  cmake --build "$host" > "$work/build.log" || { cat "$work/build.log"; fail "host build ($package)"; }
  QT_QPA_PLATFORM=offscreen "$host/photoutil_host" > "$work/run.log" 2>&1 || { cat "$work/run.log"; fail "host run ($package)"; }
  for expected in "catalogue: ok" "version header: ok" "translations: ok" "log records: ok"; do
    grep -qF "$expected" "$work/run.log" || { cat "$work/run.log"; fail "the host ($package) did not print \"$expected\""; }
  done
  QT_QPA_PLATFORM=offscreen "/usr/bin/$tool" formats > /dev/null || fail "/usr/bin/$tool formats failed"

  depends=$(cd "$work/shlibdeps" && dpkg-shlibdeps -O "$host/photoutil_host" 2> "$work/shlibdeps.log") ||
    { cat "$work/shlibdeps.log"; fail "dpkg-shlibdeps of the host ($package)"; }
  dependency=$(echo "$depends" | grep -oE "(^|[=, ])$library_package \(>= [0-9][^)]*\)" | sed 's/^[=, ]//') ||
    fail "dpkg-shlibdeps gives the host ($package) no versioned dependency on $library_package: $depends"
  echo "package-test: the host on $package built against /usr and ran; dpkg-shlibdeps: $dependency"
done

if [ "${KEEP_PACKAGES:-0}" = 1 ]; then
  echo "package-test: ${names[*]} stay installed (KEEP_PACKAGES=1)"
  exit 0
fi
purge
for name in "${names[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$name" 2> /dev/null || echo not-installed)
  [ "$status" = not-installed ] || fail "$name is still $status after the purge"
done
left=()
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done < "$work/absent-before"
[ ${#left[@]} -eq 0 ] || fail "the purge left: ${left[*]}"
echo "package-test: ${names[*]} installed together, used, purged; nothing of them is left"
