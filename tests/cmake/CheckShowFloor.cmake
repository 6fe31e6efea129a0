# The benchmark's floor for dockward-ports show all --json (bench/show_floor.c) prints the
# program's lines from its own copy of the layout and its own list of keys: on a sample file it
# must print exactly what the built program prints, so that a field the program gains and the
# floor lacks fails here, not only when the benchmark runs.
#
#   cmake -DPROGRAM=<dockward-ports> -DFLOOR=<show floor> -DSAMPLE=<make_sample_data>
#         -DSCRATCH=<folder> -P <this file>

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/SampleScratch.cmake)
make_sample_scratch()
execute_process(COMMAND "${PROGRAM}" show all --json WORKING_DIRECTORY "${SCRATCH}"
                OUTPUT_VARIABLE shown RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dockward-ports show all --json ended with ${status}")
endif()
execute_process(COMMAND "${FLOOR}" WORKING_DIRECTORY "${SCRATCH}" OUTPUT_VARIABLE printed
                RESULT_VARIABLE status)
file(REMOVE_RECURSE "${SCRATCH}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the show floor ended with ${status}")
endif()
if(NOT shown STREQUAL printed)
  string(FIND "${shown}" "\n" end)
  string(SUBSTRING "${shown}" 0 ${end} first_shown)
  string(FIND "${printed}" "\n" end)
  string(SUBSTRING "${printed}" 0 ${end} first_printed)
  message(FATAL_ERROR "bench/show_floor.c prints other lines than show all --json; the first:\n"
                      "  ${first_shown}\nand\n  ${first_printed}")
endif()
