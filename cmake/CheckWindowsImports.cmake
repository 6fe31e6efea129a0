# Fails unless the Windows program PROGRAM imports from the DLLs of Windows itself alone: the
# kernel, and the C runtime that every Windows has (msvcrt.dll, or the universal C runtime's
# api-ms-win-crt-*.dll). OBJDUMP reads its import table.
#
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DPROGRAM=dockward.exe -P CheckWindowsImports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM} shows no import table")
endif()
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll_lower)
  if(NOT dll_lower MATCHES "^(kernel32|msvcrt|api-ms-win-crt-[a-z0-9-]+)\\.dll$")
    message(FATAL_ERROR "${PROGRAM} needs ${dll}, which Windows does not have of itself")
  endif()
  message(STATUS "imports ${dll}")
endforeach()
