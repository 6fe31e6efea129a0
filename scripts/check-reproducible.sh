#!/usr/bin/env bash
# Builds the Debian package for this machine and the Windows archive twice, from two copies of
# the source tree at two paths of different lengths, and fails unless both builds give the
# same bytes: no path of the machine that builds may go into a package.
#
#   bash scripts/check-reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."

artefacts=(amd64 windows)
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null ||
  stat -c %Y CMakeLists.txt)}
export SOURCE_DATE_EPOCH

scratch=$(mktemp -d "${TMPDIR:-/tmp}/dockward-reproducible.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trees=("$scratch/one" "$scratch/second/tree")
# The files of the work tree as they are, changes not yet committed included (both copies
# taken before either build); outside a clone, every file but the builds.
list_sources() {
  git ls-files -z --cached --others --exclude-standard 2>/dev/null ||
    find . \( -path ./build -o -path ./dist \) -prune -o -type f -print0
}
for tree in "${trees[@]}"; do
  mkdir -p "$tree"
  list_sources | xargs -0 cp --parents -t "$tree"
done
for tree in "${trees[@]}"; do
  bash "$tree/scripts/artefacts.sh" "$tree/dist" "${artefacts[@]}"
  (cd "$tree/dist" && sha256sum -- *) >"$tree.sums"
done

if ! diff "${trees[0]}.sums" "${trees[1]}.sums"; then
  echo "the same sources gave different packages at ${trees[0]} and ${trees[1]}" >&2
  exit 1
fi
cat "${trees[0]}.sums"
echo "reproducible: the same bytes from both paths"
