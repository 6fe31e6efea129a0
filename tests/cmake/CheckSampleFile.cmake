# The sample data file is what the demo and the README's examples run on: every rule of the
# program holds in it, and each value that show --json gives varies from port to port, so that
# a field the program gains and the sample generator leaves at one value fails here.
#
#   cmake -DPROGRAM=<dockward-ports> -DSAMPLE=<make_sample_data> -DSCRATCH=<folder>
#         -P <this file>

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/SampleScratch.cmake)
make_sample_scratch()
execute_process(COMMAND "${PROGRAM}" check WORKING_DIRECTORY "${SCRATCH}"
                OUTPUT_VARIABLE checked ERROR_VARIABLE checked RESULT_VARIABLE check_status)
execute_process(COMMAND "${PROGRAM}" show all --json WORKING_DIRECTORY "${SCRATCH}"
                OUTPUT_VARIABLE shown RESULT_VARIABLE show_status)
file(REMOVE_RECURSE "${SCRATCH}")
if(NOT check_status EQUAL 0)
  message(FATAL_ERROR "dockward-ports check ended with ${check_status} on the sample:\n"
                      "${checked}")
endif()
if(NOT show_status EQUAL 0)
  message(FATAL_ERROR "dockward-ports show all --json ended with ${show_status}")
endif()

string(STRIP "${shown}" shown)
string(REPLACE ";" "\\;" shown "${shown}")
string(REPLACE "\n" ";" lines "${shown}")
list(GET lines 0 first)
string(JSON key_count LENGTH "${first}")
math(EXPR last_key "${key_count} - 1")
set(alike "")
foreach(index RANGE ${last_key})
  string(JSON key MEMBER "${first}" ${index})
  string(JSON first_value GET "${first}" "${key}")
  set(varies FALSE)
  foreach(line IN LISTS lines)
    string(JSON value GET "${line}" "${key}")
    if(NOT value STREQUAL first_value)
      set(varies TRUE)
      break()
    endif()
  endforeach()
  if(NOT varies)
    list(APPEND alike "${key}")
  endif()
endforeach()
if(alike)
  list(JOIN alike ", " alike)
  message(FATAL_ERROR "every port of the sample has the same value of: ${alike}; the sample "
                      "generator (tools/sample_data/) gives it none of its own")
endif()
