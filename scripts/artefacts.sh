#!/usr/bin/env bash
# Builds the named release artefacts of the source tree this script lies in into the folder
# DIST: `amd64`, `arm64` and `armhf`, the Debian package for that machine; `windows`, the
# Windows archive; `source`, the source tarball of the commit checked out. Time stamps come from
# SOURCE_DATE_EPOCH, or else from that commit, so that the same commit gives the same bytes.
#
#   bash scripts/artefacts.sh DIST amd64 windows
set -euo pipefail

mkdir -p "$1"
dist=$(realpath "$1")
shift
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(dockward VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
jobs=$(nproc)
# Outside a clone, as in the source tarball, the files bear the commit's time.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null ||
  stat -c %Y CMakeLists.txt)}
export SOURCE_DATE_EPOCH

declare -A deb_preset=([amd64]=release [arm64]=arm64 [armhf]=armhf)

# A Debian package from a configure preset, built in a folder of its own without the tests
# (and so without a use for the test program the cross presets name).
build_deb() { # architecture
  local build=build/dist-$1
  echo "== Debian package, $1"
  cmake --preset "${deb_preset[$1]}" -B "$build" -DBUILD_TESTING=OFF --no-warn-unused-cli \
    >/dev/null
  cmake --build "$build" -j "$jobs" --target deb >/dev/null
  cp "$build"/dockward_"$version"_"$1".deb "$dist/"
}

# The installed programs, the README and the manuals as plain text, in Windows' line ends, in a
# folder of the archive's name.
build_windows() {
  local build=build/dist-windows
  local name=dockward-$version-windows-x86_64
  local stage=$build/$name
  echo "== Windows archive, x86-64"
  cmake --preset windows -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s --no-warn-unused-cli >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  rm -rf "$build/installed" "$stage"
  cmake --install "$build" --prefix "$build/installed" >/dev/null
  mkdir -p "$stage"
  cp "$build"/installed/bin/*.exe "$stage/"
  sed 's/$/\r/' README.md >"$stage/README.md"
  for manual in dockward dockward-ports; do
    groff -man -Tutf8 -rHY=0 -P-c "doc/$manual.1" | LC_ALL=C.UTF-8 col -bx | sed 's/$/\r/' \
      >"$stage/$manual.txt"
  done
  touch -d "@$SOURCE_DATE_EPOCH" "$stage" "$stage"/*
  rm -f "$dist/$name.zip"
  (cd "$build" && TZ=UTC zip -q -X -r "$dist/$name.zip" "$name")
}

build_source() {
  echo "== source tarball"
  git archive --format=tar --prefix="dockward-$version/" HEAD |
    gzip -9 -n >"$dist/dockward-$version.tar.gz"
}

for artefact in "$@"; do
  case $artefact in
    amd64 | arm64 | armhf) build_deb "$artefact" ;;
    windows) build_windows ;;
    source) build_source ;;
    *)
      echo "artefacts.sh: no artefact named $artefact" >&2
      exit 2
      ;;
  esac
done
