#!/usr/bin/env bash
# Installs the Debian packages that a command of this project needs, and no others.
#
#   bash scripts/install-deps.sh demo    building the programs: the compiler, CMake and make,
#                                        and nlohmann-json3-dev, a header-only library
#   bash scripts/install-deps.sh         the tests, the packaging and the tools besides: clang
#                                        with its sanitizer runtimes, clang-format, clang-tidy,
#                                        GoogleTest, libvterm, strace for the benchmark,
#                                        dpkg-dev and lintian for the Debian package,
#                                        Debian's cross compilers, qemu-user, mingw-w64, Wine
#                                        and the googletest sources for the builds and tests
#                                        for other machines, zip, groff and col for the
#                                        Windows archive, git for the source tarball,
#                                        bash-completion for the test of the completions,
#                                        jq, which reads dockward-ports' JSON in its tests, and
#                                        zsh, which with bash runs dockward as a job
#
# As root it installs what is missing; as another user it does that with sudo, and where there
# is no sudo it names the command to run as root and stops.
set -euo pipefail

packages=(cmake make g++ nlohmann-json3-dev)
if [ "${1:-}" != demo ]; then
  packages+=(clang-14 libclang-rt-14-dev clang-format clang-tidy-14 libgtest-dev libvterm-dev
             pkg-config
             strace file dpkg-dev lintian
             g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu qemu-user
             googletest g++-mingw-w64-x86-64-posix wine wine64 zip groff-base bsdextrautils git
             bash-completion jq zsh)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

install_command="apt-get update && apt-get install --no-install-recommends ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    cat >&2 <<MESSAGE
These Debian packages are missing: ${missing[*]}
Installing them needs root, and this system has no sudo. As root (for instance after su -), run

  $install_command

and then start this command again.
MESSAGE
    exit 1
  fi
  as_root=(sudo)
fi
echo "Installing the missing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
