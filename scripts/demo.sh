#!/usr/bin/env bash
# Tries DOCKWARD out on a fresh Debian machine: installs what the build needs, builds the
# program, writes a freshly generated sample cxdata.dat into a new scratch directory and starts
# `dockward PORT` there (port 5 unless another is given). The operator's own data files are
# never touched: the program only ever sees the scratch directory.
#
#   bash scripts/demo.sh        # port 5
#   bash scripts/demo.sh 4      # the StarDock
set -euo pipefail
cd "$(dirname "$0")/.."

port=${1:-5}
repo=$PWD

# The release build without the tests, in a folder of its own, needs the compiler and CMake
# alone.
build=build/demo
bash scripts/install-deps.sh demo
cmake --preset release -B "$build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target dockward make_sample_data

scratch=$(mktemp -d "${TMPDIR:-/tmp}/dockward-demo.XXXXXX")
"$build/tools/make_sample_data" "$scratch/cxdata.dat"
echo "Sample data file: $scratch/cxdata.dat"
echo "Starting dockward $port there; Q and Enter quit."

cd "$scratch"
status=0
"$repo/$build/dockward" "$port" || status=$?
echo
echo "dockward ended with exit status $status."
echo "The sample stays in $scratch; remove it with rm -r when done."
exit "$status"
