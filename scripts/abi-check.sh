#!/usr/bin/env bash
# The exported ABI of a build's shared libraries against the last release's,
# stored in debian/abi/<library>-<version>.abi (abidw dumps):
#   - a removed or changed function, object or type fails unless the SONAME
#     changed (the major version, see docs/packaging.md);
#   - an added one fails unless the minor version moved.
# What is not ours is left out (debian/abi/suppressions.abignore).
#   scripts/abi-check.sh BUILD VERSION            compare (the package build runs it)
#   scripts/abi-check.sh BUILD VERSION --update   store BUILD's ABI as VERSION's baseline
# BUILD is a build folder (the package build's obj-qt5, obj-qt6); VERSION the
# project version it was built as. Needs abigail-tools.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?the build folder}
version=${2:?the version the build carries}
update=${3:-}
abi=debian/abi
suppressions=$abi/suppressions.abignore

shopt -s nullglob
libraries=("$build"/src/lib*.so.*.*.* "$build"/framework-lite/lib*.so.*.*.*)
if [ ${#libraries[@]} -eq 0 ]; then
  echo "abi-check.sh: no shared library in $build/src or $build/framework-lite" >&2
  exit 2
fi

minor_of() { echo "$1" | cut -d. -f1,2; }
soname_of() { sed -n "s/.*<abi-corpus [^>]*soname='\([^']*\)'.*/\1/p" "$1" | head -n 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for library in "${libraries[@]}"; do
  name=$(basename "$library")
  name=${name%%.so.*}
  current="$work/$name.abi"
  abidw --exported-interfaces-only --no-corpus-path --no-comp-dir-path --out-file "$current" "$library"

  if [ "$update" = --update ]; then
    rm -f "$abi/$name"-[0-9]*.abi
    cp "$current" "$abi/$name-$version.abi"
    echo "abi-check: stored $abi/$name-$version.abi ($(soname_of "$current"))"
    continue
  fi

  baselines=("$abi/$name"-[0-9]*.abi)
  if [ ${#baselines[@]} -ne 1 ]; then
    echo "abi-check: $name: want exactly one baseline $abi/$name-<version>.abi, found ${#baselines[@]}" >&2
    status=1
    continue
  fi
  baseline=${baselines[0]}
  base_version=$(basename "$baseline" .abi)
  base_version=${base_version#"$name"-}
  base_soname=$(soname_of "$baseline")
  soname=$(soname_of "$current")

  # First without additions: anything left is removed or changed.
  rc=0
  abidiff --no-added-syms --suppressions "$suppressions" "$baseline" "$current" > "$work/removed" || rc=$?
  if [ $((rc & 3)) -ne 0 ]; then
    cat "$work/removed" >&2
    echo "abi-check: $name: abidiff failed ($rc)" >&2
    status=1
    continue
  fi
  if [ $((rc & 4)) -ne 0 ]; then
    if [ "$soname" = "$base_soname" ]; then
      cat "$work/removed"
      echo "abi-check: $name: removed or changed ABI since $base_version, but the SONAME is still $soname" \
           "(the major version must change: docs/packaging.md)" >&2
      status=1
    else
      echo "abi-check: $name: ABI changed since $base_version, the SONAME moved from $base_soname to $soname: ok"
    fi
    continue
  fi

  rc=0
  abidiff --suppressions "$suppressions" "$baseline" "$current" > "$work/added" || rc=$?
  if [ $((rc & 3)) -ne 0 ]; then
    cat "$work/added" >&2
    echo "abi-check: $name: abidiff failed ($rc)" >&2
    status=1
  elif [ $((rc & 4)) -ne 0 ]; then
    if [ "$(minor_of "$version")" = "$(minor_of "$base_version")" ]; then
      cat "$work/added"
      echo "abi-check: $name: ABI added since $base_version, but the version is still $version" \
           "(the minor version must change: docs/packaging.md)" >&2
      status=1
    else
      echo "abi-check: $name: ABI added since $base_version, the version moved to $version: ok"
    fi
  else
    echo "abi-check: $name: the ABI of $base_version ($soname)"
  fi
done
exit $status
