#!/usr/bin/env bash
# Builds every release artefact of the commit checked out into dist/, one step after another:
# the Debian packages for amd64, arm64 and armhf (each one checked with lintian), the Windows
# archive, the source tarball, and SHA256SUMS over all of them.
#
#   bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
rm -rf dist
bash scripts/artefacts.sh dist amd64 arm64 armhf windows source
lintian --fail-on error,warning dist/*.deb

echo "== checksums"
(cd dist && sha256sum -- * >SHA256SUMS)
cat dist/SHA256SUMS
