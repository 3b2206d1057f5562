#!/usr/bin/env bash
# The Windows toolchain: Qt, glog, GoogleTest and libavcodec cross-built for
# x86_64-w64-mingw32 from Debian's own source packages, installed into a prefix
# that the Windows build of the tree finds (cmake/mingw-w64-x86_64.cmake with
# -DPHOTOUTIL_WINDOWS_PREFIX=...).
#
#   windows-toolchain.sh [5|6]       builds what is missing; standard output holds
#                                    the prefix's path alone (the reports go to
#                                    standard error)
#   windows-toolchain.sh --key [5|6] prints the cache key's text and builds nothing
#
# The prefix lives in a cache folder keyed by the source packages' versions, the
# MinGW compiler's version and every configure line below, so a second run finds
# it and builds nothing, and a change to any of them builds a new one.
# Environment: PHOTOUTIL_WINDOWS_CACHE (the cache folder, /var/cache/photoutil-windows
# by default), JOBS (parallel jobs, at most 6 and the machine's cores by default).
set -euo pipefail
shopt -s inherit_errexit

repo="$(cd "$(dirname "$0")/.." && pwd)"
mode=build
if [ "${1:-}" = "--key" ]; then
  mode=key
  shift
fi
major="${1:-6}"
case "$major" in
  5 | 6) ;;
  *)
    echo "windows-toolchain.sh: the Qt major is '$major'; allowed are 5 and 6" >&2
    exit 2
    ;;
esac

cache="${PHOTOUTIL_WINDOWS_CACHE:-/var/cache/photoutil-windows}"
cores="$(nproc)"
jobs="${JOBS:-$((cores < 6 ? cores : 6))}"
if [ "$jobs" -gt 6 ]; then
  jobs=6
fi
triple=x86_64-w64-mingw32
toolchain_file="$repo/cmake/mingw-w64-x86_64.cmake"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

log() {
  echo "windows-toolchain: $*" >&2
}

# --- What the build machine needs --------------------------------------------
host_packages=(dpkg-dev cmake ninja-build pkg-config make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
               googletest libboost-dev)
if [ "$major" = 6 ]; then
  # Qt 6 cross-builds against a host Qt of the same version (its moc, rcc, uic).
  host_packages+=(qt6-base-dev)
fi

install_host_packages() {
  local missing=() p
  for p in "${host_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    $SUDO apt-get update >&2
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}" >&2
  fi
}

# --- The source packages -------------------------------------------------------
# A deb-src entry for every deb entry the machine already has, in a file of our
# own: the same archives and suites, and the machine's other sources untouched.
deb_src_file=/etc/apt/sources.list.d/photoutil-deb-src.sources

deb_src_entries() {
  local f
  # deb822 files: every stanza whose types hold "deb", as a deb-src stanza.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    [ "$f" = "$deb_src_file" ] && continue
    awk '
      function flush() {
        if (body != "" && hasdeb && enabled) printf "Types: deb-src\n%s\n", body
        body = ""; hasdeb = 0; enabled = 1
      }
      BEGIN { enabled = 1 }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") hasdeb = 1; next }
      tolower($1) == "enabled:" { if (tolower($2) == "no") enabled = 0 }
      { body = body $0 "\n" }
      END { flush() }' "$f"
  done
  # One-line files: each "deb [options] uri suite components" line.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    awk '
      $1 == "deb" {
        i = 2; signed = ""
        if ($2 ~ /^\[/) {
          opts = ""
          while (i <= NF) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } i++ }
          if (match(opts, /signed-by=[^] ]+/)) signed = substr(opts, RSTART + 10, RLENGTH - 10)
        }
        uri = $i; suite = $(i + 1); comps = ""
        for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
        printf "Types: deb-src\nURIs: %s\nSuites: %s\n", uri, suite
        if (comps != "") printf "Components: %s\n", comps
        if (signed != "") printf "Signed-By: %s\n", signed
        printf "\n"
      }' "$f"
  done
}

ensure_deb_src() {
  local wanted
  wanted="# Source packages for scripts/windows-toolchain.sh: the machine's own archives and suites.
$(deb_src_entries)"
  if [ ! -e "$deb_src_file" ] || [ "$(cat "$deb_src_file")" != "$wanted" ]; then
    log "writing $deb_src_file"
    printf '%s\n' "$wanted" | $SUDO tee "$deb_src_file" >/dev/null
    $SUDO apt-get update >&2
  elif ! apt-get source --print-uris --only-source qtbase-opensource-src >/dev/null 2>&1; then
    $SUDO apt-get update >&2
  fi
}

# The version apt-get source fetches, as its .dsc file names it (no epoch).
source_version() {
  apt-get source --print-uris --only-source "$1" 2>/dev/null |
    sed -n "s/^'[^']*' $1_\([^ ]*\)\.dsc .*/\1/p" | head -n 1
}

# Fetches and unpacks a source package once into the cache's source folder;
# prints the unpacked folder.
fetch_source() {
  local package="$1" version="$2" dir
  mkdir -p "$cache/sources/$package-$version"
  dir="$(find "$cache/sources/$package-$version" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
  if [ -z "$dir" ] || [ ! -e "$cache/sources/$package-$version/.unpacked" ]; then
    rm -rf "$cache/sources/$package-$version"
    mkdir -p "$cache/sources/$package-$version"
    log "fetching the source of $package $version"
    (cd "$cache/sources/$package-$version" && apt-get source --only-source "$package" >&2)
    if [ ! -e "$cache/sources/$package-$version/${package}_$version.dsc" ]; then
      echo "windows-toolchain.sh: apt-get source fetched another version of $package than $version" >&2
      exit 1
    fi
    touch "$cache/sources/$package-$version/.unpacked"
    dir="$(find "$cache/sources/$package-$version" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
  fi
  echo "$dir"
}

# --- The configure lines (all of them are part of the key) ----------------------
cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DCMAKE_BUILD_TYPE=Release)

# Qt: Core, Gui and the windows platform plugin. Debian's tarball drops
# src/3rdparty/wintab (no tablet events); no OpenGL, so no dynamic GL either.
qt6_args=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
          -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
          -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_dynamicgl=OFF -DFEATURE_tabletevent=OFF
          -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF
          -DFEATURE_widgets=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
          -DFEATURE_vulkan=OFF -DFEATURE_system_zlib=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF)
# Qt's TIFF, WebP and TGA readers and writers (the light framework's formats), with
# the libtiff and libwebp the module carries.
qt6_imageformats_args=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
                       -DFEATURE_system_tiff=OFF -DFEATURE_system_webp=OFF -DFEATURE_jasper=OFF -DFEATURE_mng=OFF)
qt5_args=(-opensource -confirm-license -release -shared -xplatform win32-g++
          -device-option CROSS_COMPILE=$triple- -nomake examples -nomake tests -no-opengl
          -no-feature-tabletevent -no-feature-sql -no-feature-network -no-feature-testlib
          -no-feature-printer -no-feature-widgets -no-feature-concurrent -no-feature-xml -no-dbus
          -no-icu -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype -no-zstd -no-vulkan)
glog_args=(-DBUILD_SHARED_LIBS=ON -DWITH_GFLAGS=OFF -DWITH_GTEST=OFF -DWITH_UNWIND=OFF -DBUILD_TESTING=OFF)
gtest_args=(-DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON)
# libavcodec holds only what the light framework's codec tables name: the
# descriptors, and the image decoders and encoders of its built-in formats.
ffmpeg_codecs="bmp,gif,mjpeg,pbm,pgm,png,ppm,targa,tiff,webp,xpm"
ffmpeg_args=(--target-os=mingw32 --arch=x86_64 --cross-prefix=$triple- --enable-cross-compile
             --cc=$triple-gcc-posix --cxx=$triple-g++-posix
             --disable-everything --disable-autodetect --disable-programs --disable-doc --disable-debug
             --disable-avdevice --disable-avformat --disable-avfilter --disable-swscale --disable-swresample
             --disable-postproc --disable-network --disable-x86asm --enable-zlib --enable-shared --disable-static
             --enable-decoder="$ffmpeg_codecs" --enable-encoder="$ffmpeg_codecs")

compiler_version() {
  echo "$triple-g++-posix $("$triple-g++-posix" -dumpfullversion) ($(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix))"
}

# --- Building -----------------------------------------------------------------
build_qt6() {
  local src build="$work/qt6"
  src="$(fetch_source qt6-base "$qt_version")"
  log "configuring Qt $qt_version"
  cmake -S "$src" -B "$build" "${cmake_cross[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" "${qt6_args[@]}" >&2
  log "building Qt $qt_version"
  cmake --build "$build" -j "$jobs" >&2
  cmake --install "$build" >&2
}

build_qt6_imageformats() {
  local src
  src="$(fetch_source qt6-imageformats "$imageformats_version")"
  log "building Qt's image formats $imageformats_version"
  cmake -S "$src" -B "$work/qt6_imageformats" "${cmake_cross[@]}" -DPHOTOUTIL_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${qt6_imageformats_args[@]}" >&2
  cmake --build "$work/qt6_imageformats" -j "$jobs" >&2
  cmake --install "$work/qt6_imageformats" >&2
}

build_qt5() {
  local src build="$work/qt5" tool
  # Qt 5's win32-g++ names its compilers by CROSS_COMPILE alone ($triple-gcc,
  # $triple-g++): they must be the posix-thread ones the key names and the rest
  # of the prefix is built with.
  for tool in gcc g++; do
    if [ "$(readlink -f "$(command -v "$triple-$tool" || true)")" != \
      "$(readlink -f "$(command -v "$triple-$tool-posix")")" ]; then
      echo "windows-toolchain.sh: $triple-$tool is not $triple-$tool-posix (update-alternatives --set" \
        "$triple-$tool /usr/bin/$triple-$tool-posix)" >&2
      exit 1
    fi
  done
  src="$(fetch_source qtbase-opensource-src "$qt_version")"
  mkdir -p "$build"
  log "configuring Qt $qt_version"
  (cd "$build" && "$src/configure" -prefix "$prefix" "${qt5_args[@]}" >&2)
  log "building Qt $qt_version"
  make -C "$build" -j "$jobs" >&2
  make -C "$build" install >&2
}

build_glog() {
  local src
  src="$(fetch_source google-glog "$glog_version")"
  log "building glog $glog_version"
  cmake -S "$src" -B "$work/glog" "${cmake_cross[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" "${glog_args[@]}" >&2
  cmake --build "$work/glog" -j "$jobs" >&2
  cmake --install "$work/glog" >&2
}

build_gtest() {
  log "building GoogleTest $gtest_version"
  cmake -S /usr/src/googletest -B "$work/gtest" "${cmake_cross[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${gtest_args[@]}" >&2
  cmake --build "$work/gtest" -j "$jobs" >&2
  cmake --install "$work/gtest" >&2
}

build_ffmpeg() {
  local src
  src="$(fetch_source ffmpeg "$ffmpeg_version")"
  log "building libavcodec $ffmpeg_version"
  mkdir -p "$work/ffmpeg"
  (cd "$work/ffmpeg" && "$src/configure" --prefix="$prefix" "${ffmpeg_args[@]}" >&2)
  make -C "$work/ffmpeg" -j "$jobs" >&2
  make -C "$work/ffmpeg" install >&2
}

# --- Main -----------------------------------------------------------------------
install_host_packages
ensure_deb_src

# Qt 5's image formats module (qtimageformats-opensource-src) has a .dsc in the
# archive but no tarball that can be fetched: the Qt 5 prefix has Qt's own
# formats alone (no TIFF, WebP or TGA).
if [ "$major" = 6 ]; then
  qt_package=qt6-base
  imageformats_version="$(source_version qt6-imageformats)"
  imageformats_text="qt6-imageformats $imageformats_version: ${qt6_imageformats_args[*]}"
  qt_args_text="${qt6_args[*]}"
else
  qt_package=qtbase-opensource-src
  imageformats_version=none
  imageformats_text="none"
  qt_args_text="${qt5_args[*]}"
fi
qt_version="$(source_version "$qt_package")"
glog_version="$(source_version google-glog)"
ffmpeg_version="$(source_version ffmpeg)"
gtest_version="$(dpkg-query -W -f='${Version}' googletest)"
for v in qt_version imageformats_version glog_version ffmpeg_version; do
  if [ -z "${!v}" ]; then
    echo "windows-toolchain.sh: apt-get source finds no version for ${v%_version}" >&2
    exit 1
  fi
done

key_text="photoutil windows toolchain 1
qt: $qt_package $qt_version
qt configure: $qt_args_text
cmake: ${cmake_cross[*]//$repo\//}
qt image formats: $imageformats_text
host qt: $(if [ "$major" = 6 ]; then dpkg-query -W -f='${Version}' qt6-base-dev; else echo none; fi)
glog: google-glog $glog_version: ${glog_args[*]}
googletest: googletest $gtest_version: ${gtest_args[*]}
ffmpeg: ffmpeg $ffmpeg_version: ${ffmpeg_args[*]}
zlib: libz-mingw-w64-dev $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
compiler: $(compiler_version)
toolchain file: $(sha256sum "$toolchain_file" | cut -d' ' -f1)"
key="$(printf '%s\n' "$key_text" | sha256sum | cut -c1-16)"
prefix="$cache/qt$major-$key"

if [ "$mode" = key ]; then
  printf '%s\n' "$key_text"
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
# One build of a prefix at a time; a second run waits for the first.
exec 9>"$prefix.lock"
flock 9
if [ -e "$prefix/.complete" ]; then
  log "found $prefix"
  echo "$prefix"
  exit 0
fi

# A prefix whose build stopped goes on from the first part that did not finish:
# each part starts again from nothing in the work folder and installs over
# whatever it had installed before.
work="$cache/work-qt$major-$key"
mkdir -p "$prefix" "$work"
start=$SECONDS
step() {
  local name="$1" t=$SECONDS
  shift
  if [ -e "$prefix/.built-$1" ]; then
    return
  fi
  rm -rf "${work:?}/${1#build_}"
  "$@"
  touch "$prefix/.built-$1"
  log "$name: $((SECONDS - t)) s"
}
step "Qt $major" "build_qt$major"
if [ "$major" = 6 ]; then
  step "Qt's image formats" build_qt6_imageformats
fi
step glog build_glog
step googletest build_gtest
step libavcodec build_ffmpeg
printf '%s\n' "$key_text" >"$prefix/key.txt"
rm -rf "$work" "$prefix"/.built-*
touch "$prefix/.complete"
log "built $prefix in $((SECONDS - start)) s with $jobs jobs"
echo "$prefix"
