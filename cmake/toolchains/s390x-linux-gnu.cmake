# IBM Z (Debian s390x), big-endian: it shows that every field of the data file is read and
# written least significant byte first whatever the byte order of the machine.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(DOCKWARD_TRIPLE s390x-linux-gnu)
set(DOCKWARD_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
