# 64-bit ARM (Debian arm64): Raspberry Pi 3 and later with a 64-bit system, ARM servers.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DOCKWARD_TRIPLE aarch64-linux-gnu)
set(DOCKWARD_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
