# What the toolchain files of this folder share: Debian's cross compilers for the GNU triple
# DOCKWARD_TRIPLE, the target's libraries and headers under /usr/<triple>, and qemu-user to run
# the built programs, tests included, with the target's dynamic loader and libraries from there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${DOCKWARD_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${DOCKWARD_TRIPLE}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${DOCKWARD_QEMU} -L /usr/${DOCKWARD_TRIPLE})

set(CMAKE_FIND_ROOT_PATH /usr/${DOCKWARD_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
