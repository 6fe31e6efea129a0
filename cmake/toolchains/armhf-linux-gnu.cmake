# 32-bit ARM with hardware floating point (Debian armhf): Raspberry Pi 2 and later with a
# 32-bit system.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(DOCKWARD_TRIPLE arm-linux-gnueabihf)
set(DOCKWARD_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
