# Windows on x86-64, cross-compiled with Debian's mingw-w64 (the posix-threads variant, whose
# C++ runtime has the standard library's threads and clocks). The programs run under Wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(toolchain_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${toolchain_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${toolchain_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${toolchain_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${toolchain_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program self-contained: the C and C++ runtimes and the threads library linked in, so
# that it needs no DLL beyond those of Windows itself. No link time in the header, so that the
# same sources give the same program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# Wine in a prefix of the build tree's own, so that no test touches the user's ~/.wine, and
# without its debugging chatter. It starts without address space randomisation: Wine maps
# some of its memory at fixed addresses, which the randomised layout takes now and then (about
# one start in a few thousand fails with "failed to map the shared user data").
set(CMAKE_CROSSCOMPILING_EMULATOR
    setarch -R env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all wine)
# Wine makes its prefix on its first start, which takes a while: once, before any test program.
set(DOCKWARD_EMULATOR_SETUP ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
# Wine gives a standard stream that the parent left closed to a file of its own before the
# program starts, so the runs with closed streams would show Wine, not the program. The Windows
# console does not watch a redirected output's reader while a key is awaited: a reader gone
# then ends the run at the next write instead.
set(DOCKWARD_EMULATOR_SKIPPED_LABELS closed_streams watched_reader)
# Wine keeps a server for the processes of a prefix, which it starts with the first of them and
# ends a few seconds after the last: the tests keep one for the whole run instead. The server
# goes into the background holding the streams it was given, which CTest would wait on until it
# ends: it gets none. So do the prefix's own services (services.exe, winedevice, plugplay),
# which the first Windows program starts and which live as long as the server: started here by
# wineboot, they hold no test's output, which the test's runner would otherwise wait on to its
# time limit. Its end is waited for, so that nothing of it outlives the run; should the run be
# broken off before that, it ends itself a minute after its last program.
set(DOCKWARD_EMULATOR_START sh -c "WINEPREFIX='${CMAKE_BINARY_DIR}/wine' wineserver -p60 \
</dev/null >/dev/null 2>&1 && setarch -R env WINEPREFIX='${CMAKE_BINARY_DIR}/wine' \
WINEDEBUG=-all wine wineboot </dev/null >/dev/null 2>&1")
set(DOCKWARD_EMULATOR_STOP sh -c "WINEPREFIX='${CMAKE_BINARY_DIR}/wine' wineserver -k && \
WINEPREFIX='${CMAKE_BINARY_DIR}/wine' wineserver -w")
# Now and then, one of many programs started at once loses its connection to the server and
# ends with this message and no output of its own.
set(DOCKWARD_EMULATOR_RETRIED_ERROR "wine client error:0: recvmsg: Connection reset by peer")
