# The manual page of dockward-ports lists the keys of show --json for the reader: they must be
# the keys that the built program writes, in its order, so that a field added to the table and
# not to the page fails here.
#
#   cmake -DPROGRAM=<dockward-ports> -DMANUAL=<dockward-ports.1> -DSCRATCH=<folder> -P <this file>

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(WRITE "${SCRATCH}/cxdata.dat" "")
execute_process(COMMAND "${PROGRAM}" show 1 --json WORKING_DIRECTORY "${SCRATCH}"
                OUTPUT_VARIABLE line RESULT_VARIABLE status)
file(REMOVE_RECURSE "${SCRATCH}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dockward-ports show 1 --json ended with ${status}")
endif()
# A key is a string followed by a colon; no value is.
string(REGEX MATCHALL "\"[a-z_]+\":" written "${line}")
string(REGEX REPLACE "[\":]" "" written "${written}")

file(READ "${MANUAL}" page)
string(REGEX MATCH "with exactly these keys:[^\n]*\n\\.RS\n\\.PP\n\\.nf\n([^.]|\\.B)*\\.fi" block
       "${page}")
string(REGEX REPLACE "^.*\\.nf\n" "" block "${block}")
string(REGEX REPLACE "\\.fi$" "" block "${block}")
string(REGEX REPLACE "\\.B " "" block "${block}")
string(REGEX REPLACE "[ \n]+" ";" listed "${block}")
list(REMOVE_ITEM listed "")

if(NOT listed STREQUAL written)
  message(FATAL_ERROR "The manual page lists the keys\n  ${listed}\nand show --json writes\n"
                      "  ${written}")
endif()
