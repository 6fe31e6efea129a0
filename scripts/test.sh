#!/usr/bin/env bash
# Sets up a Debian machine, builds DOCKWARD with g++ and with clang, and runs every test:
# the unit and end-to-end tests, clang-tidy over the debug build, the tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the unit tests and the redirected end-to-end
# tests of the builds for arm64, armhf and s390x under qemu-user and of the Windows build under
# Wine, lintian on the Debian package, that package and the Windows archive built alike from two
# other paths, and each fuzzer for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

# Chained, so that a failed step ends it also where it is called as a condition.
build_and_test() { # preset
  echo "== $1"
  cmake --preset "$1" >/dev/null &&
    cmake --build --preset "$1" -j "$jobs" &&
    ctest --preset "$1" -j "$jobs"
}

build_and_test debug

# clang-tidy with the checks of .clang-tidy over the debug build's compilation database: the
# programs' sources, the tests and the tools, with no finding. Its long list of the files it
# read is kept in a log, shown when it finds something.
echo "== clang-tidy"
run-clang-tidy-14 -p build/debug -quiet -j "$jobs" "$PWD/(src|tests|tools)/" \
  >build/clang-tidy.log 2>&1 || {
  cat build/clang-tidy.log
  exit 1
}

# The builds for other machines run the debug build's end-to-end tests against their program,
# so they start once it is built. They run beside the rest, which leaves a core idle while its
# tests wait on terminals and its fuzzers run for their time. Each says here when it starts and
# ends; their full output follows at the end. With job control on while it starts, the
# background job gets a process group of its own, which a failure in the foreground ends with
# it.
cross_log=build/cross-tests.log
exec 3>&1
set -m
(
  for preset in arm64 armhf s390x windows; do
    echo "== $preset: started in the background" >&3
    status=0
    build_and_test "$preset" || status=$?
    if [ "$status" -eq 0 ]; then
      echo "== $preset: passed in the background" >&3
    else
      echo "== $preset: FAILED in the background (exit status $status)" >&3
      exit "$status"
    fi
  done
) >"$cross_log" 2>&1 &
cross_tests=$!
set +m
trap 'kill -- -"$cross_tests" 2>/dev/null || true' EXIT

build_and_test clang
build_and_test sanitize

echo "== release package, lintian"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target deb
lintian --fail-on error,warning build/release/dockward_*.deb

echo "== reproducible packages"
bash scripts/check-reproducible.sh

echo "== fuzz"
bash scripts/fuzz.sh 20

cross_status=0
echo "== waiting for the builds in the background"
wait "$cross_tests" || cross_status=$?
cat "$cross_log"
exit "$cross_status"
