# Fails for each GoogleTest filter pattern that takes no test of a program, so that a suite
# renamed under a label's filter is noticed instead of dropping out of the runs of that label.
#
#   cmake -DPROGRAM=<test program> -DPATTERNS=<patterns, one a line> -P <this file>

cmake_minimum_required(VERSION 3.25)

string(REPLACE "\n" ";" patterns "${PATTERNS}")
list(REMOVE_ITEM patterns "")
set(empty "")
foreach(pattern IN LISTS patterns)
  execute_process(COMMAND ${PROGRAM} --gtest_list_tests "--gtest_filter=${pattern}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT listing MATCHES "\n  [A-Za-z]")
    list(APPEND empty "${pattern}")
  endif()
endforeach()
if(empty)
  list(JOIN empty " " empty)
  message(FATAL_ERROR "These filters take no test: ${empty}")
endif()
