#!/usr/bin/env bash
# Regenerates doc/screen.svg, the README's picture of the screen, from the running program:
# builds DOCKWARD and its tools, writes a sample data file into a scratch directory, runs the
# program there in a real 80 x 25 terminal and draws what that terminal shows.
#
#   bash tools/make-screen-svg.sh
set -euo pipefail
usage="usage: bash tools/make-screen-svg.sh   (no arguments: it writes doc/screen.svg)"
case $# in
  0) ;;
  *)
    if [ "$#" -eq 1 ] && { [ "$1" = --help ] || [ "$1" = -h ]; }; then
      echo "$usage"
      exit 0
    fi
    echo "$usage" >&2
    exit 2
    ;;
esac
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target dockward make_sample_data screen_svg

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build/release/tools/make_sample_data "$scratch/cxdata.dat"
build/release/tools/screen_svg build/release/dockward "$scratch" doc/screen.svg 5
echo "wrote doc/screen.svg"
