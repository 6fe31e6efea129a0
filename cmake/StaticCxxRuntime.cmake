# Every optimised program for Linux carries the C++ runtime (libstdc++ and libgcc) within
# itself: it then starts without loading and relocating libstdc++, and its package depends on
# the C library alone. This holds for a plain `cmake -DCMAKE_BUILD_TYPE=Release` build as for
# the presets, wherever the compiler has the static libraries; where it hasn't, the programs
# load the runtime as usual. Set on the directory, it reaches every executable defined after
# this file is included; one that must load the shared runtime sets the target property
# DOCKWARD_SHARED_CXX_RUNTIME.

include(CheckCXXSourceCompiles)

set(CMAKE_REQUIRED_LINK_OPTIONS -static-libstdc++ -static-libgcc)
check_cxx_source_compiles([[
#include <string>
int main(int argc, char**) { return static_cast<int>(std::to_string(argc).size()); }
]] DOCKWARD_HAS_STATIC_CXX_RUNTIME)
unset(CMAKE_REQUIRED_LINK_OPTIONS)

# The fuzzers' sanitizer runtimes expect the shared C++ runtime beside them.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND DOCKWARD_HAS_STATIC_CXX_RUNTIME AND NOT DOCKWARD_FUZZ)
  set(static_default ON)
else()
  set(static_default OFF)
endif()
option(DOCKWARD_STATIC_CXX_RUNTIME
       "Link libstdc++ and libgcc statically into the optimised programs" ${static_default})
unset(static_default)

if(DOCKWARD_STATIC_CXX_RUNTIME)
  set(optimised_executable
      "$<AND:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:DOCKWARD_SHARED_CXX_RUNTIME>>>>")
  add_link_options("$<${optimised_executable}:-static-libstdc++;-static-libgcc>")
  unset(optimised_executable)
endif()
