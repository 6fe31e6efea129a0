# For the checks that run a built program on a sample data file: make_sample_scratch() makes the
# folder SCRATCH anew with a cxdata.dat in it, written by make_sample_data (SAMPLE).

function(make_sample_scratch)
  file(REMOVE_RECURSE "${SCRATCH}")
  file(MAKE_DIRECTORY "${SCRATCH}")
  execute_process(COMMAND "${SAMPLE}" "${SCRATCH}/cxdata.dat" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_sample_data ended with ${status}")
  endif()
endfunction()
