#!/usr/bin/env bash
# Installs the Debian packages that building and testing DOCKWARD need. The program itself
# needs only the C library; the rest is for the tests, the fuzzers and the tools (dpkg-dev and
# lintian for the Debian package, strace for the benchmark, Debian's cross compilers, qemu-user,
# mingw-w64, Wine and the googletest sources for the builds and tests for other machines, zip,
# groff and col for the Windows archive, bash-completion for the test of the completions).
set -euo pipefail

packages=(cmake make g++ clang-14 libclang-rt-14-dev clang-format libgtest-dev libvterm-dev
          pkg-config strace file dpkg-dev lintian
          g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu qemu-user googletest
          g++-mingw-w64-x86-64-posix wine wine64 zip groff-base bsdextrautils bash-completion)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
