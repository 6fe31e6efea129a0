#!/usr/bin/env bash
# Sets up a Debian machine, builds DOCKWARD with g++ and with clang, and runs every test:
# the unit and end-to-end tests, the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer, lintian on the Debian package, and each fuzzer for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

for preset in debug clang sanitize; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

echo "== release package, lintian"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target deb
lintian --fail-on error,warning build/release/dockward_*.deb

echo "== fuzz"
bash scripts/fuzz.sh 20
