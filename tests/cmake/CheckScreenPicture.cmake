# The README's picture of the screen, doc/screen.svg, is what the built program shows on a
# sample file: a field the screen gains, or a change of its colours or texts, fails here until
# the picture is drawn again (bash tools/make-screen-svg.sh).
#
#   cmake -DPROGRAM=<dockward> -DPICTURE_TOOL=<screen_svg> -DSAMPLE=<make_sample_data>
#         -DPICTURE=<doc/screen.svg> -DSCRATCH=<folder> -P <this file>

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/SampleScratch.cmake)
make_sample_scratch()
execute_process(COMMAND "${PICTURE_TOOL}" "${PROGRAM}" "${SCRATCH}" "${SCRATCH}/screen.svg"
                ERROR_VARIABLE failure RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${SCRATCH}")
  message(FATAL_ERROR "screen_svg ended with ${status}:\n${failure}")
endif()
file(READ "${SCRATCH}/screen.svg" drawn)
file(READ "${PICTURE}" kept)
file(REMOVE_RECURSE "${SCRATCH}")
if(NOT drawn STREQUAL kept)
  message(FATAL_ERROR "doc/screen.svg is not what the program shows now: draw it again with "
                      "bash tools/make-screen-svg.sh")
endif()
