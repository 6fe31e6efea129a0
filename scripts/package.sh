#!/usr/bin/env bash
# Builds every release artefact of the commit checked out into dist/, one step after another:
# the Debian packages for amd64, arm64 and armhf (each one checked with lintian), the Windows
# archive, the source tarball, and SHA256SUMS over all of them.
#
#   bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
version=$(sed -n 's/^project(dockward VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
jobs=$(nproc)
# Time stamps in the packages and the tarball come from the commit, so that the same commit
# gives the same bytes.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

rm -rf dist
mkdir dist

# A Debian package from a configure preset, built in a folder of its own without the tests
# (and so without a use for the test program the cross presets name).
build_deb() { # preset
  local build=build/dist-$1
  cmake --preset "$1" -B "$build" -DBUILD_TESTING=OFF --no-warn-unused-cli >/dev/null
  cmake --build "$build" -j "$jobs" --target deb >/dev/null
  lintian --fail-on error,warning "$build"/dockward_"$version"_*.deb
  cp "$build"/dockward_"$version"_*.deb dist/
}

echo "== Debian package, amd64"
build_deb release
echo "== Debian package, arm64"
build_deb arm64
echo "== Debian package, armhf"
build_deb armhf

# dockward.exe and dockward-ports.exe, the README and the two manuals as plain text, in
# Windows' line ends, in a folder of the archive's name.
echo "== Windows archive, x86-64"
build=build/dist-windows
name=dockward-$version-windows-x86_64
stage=$build/$name
cmake --preset windows -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s --no-warn-unused-cli >/dev/null
cmake --build "$build" -j "$jobs" --target dockward dockward-ports >/dev/null
rm -rf "$stage"
mkdir -p "$stage"
cp "$build/dockward.exe" "$build/dockward-ports.exe" "$stage/"
sed 's/$/\r/' README.md >"$stage/README.md"
for manual in dockward dockward-ports; do
  groff -man -Tutf8 -rHY=0 -P-c "doc/$manual.1" | LC_ALL=C.UTF-8 col -bx | sed 's/$/\r/' \
    >"$stage/$manual.txt"
done
touch -d "@$SOURCE_DATE_EPOCH" "$stage" "$stage"/*
(cd "$build" && TZ=UTC zip -q -X -r "../../dist/$name.zip" "$name")

echo "== source tarball"
git archive --format=tar --prefix="dockward-$version/" HEAD |
  gzip -9 -n >"dist/dockward-$version.tar.gz"

echo "== checksums"
(cd dist && sha256sum -- * >SHA256SUMS)
cat dist/SHA256SUMS
