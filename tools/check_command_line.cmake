# Runs TOOL in an empty folder with each command line that must end it before its work, and
# fails unless each ends with its exit status, shows the usage where it should, and leaves the
# folder empty: --help is no file name, and neither is any other argument beginning with '-'.
#
#   cmake -DTOOL=make_sample_data -DFOLDER=scratch -P check_command_line.cmake

# Each case: the arguments (separated by blanks), the exit status, the stream with the usage.
set(cases
    "--help|0|out"
    "-h|0|out"
    "out.dat --help|0|out"
    "--output|2|err"
    "-|2|err"
    "-x 12|2|err"
    "out.dat -5|2|err")

file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
foreach(case IN LISTS cases)
  string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|([^|]*)$" matched "${case}")
  set(command_line "${CMAKE_MATCH_1}")
  separate_arguments(arguments UNIX_COMMAND "${command_line}")
  set(expected_status ${CMAKE_MATCH_2})
  set(usage_stream ${CMAKE_MATCH_3})
  execute_process(COMMAND ${TOOL} ${arguments} WORKING_DIRECTORY ${FOLDER}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL expected_status)
    message(FATAL_ERROR "${TOOL} ${command_line}: exit status ${status}, not ${expected_status}")
  endif()
  if(NOT ${usage_stream} MATCHES "usage: ")
    message(FATAL_ERROR "${TOOL} ${command_line}: no usage on standard ${usage_stream}")
  endif()
  file(GLOB left ${FOLDER}/* ${FOLDER}/.*)
  if(left)
    message(FATAL_ERROR "${TOOL} ${command_line} wrote ${left}")
  endif()
endforeach()
