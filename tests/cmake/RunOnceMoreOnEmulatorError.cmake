# Runs a test's command under an emulator whose own error, now and then, makes a test fail that
# would pass: a run that failed and whose output holds that error is run once more, and the log
# says so. Never more than once, so that a fault of the program can't hide behind the emulator.
#
#   cmake -DCOMMAND=<program and arguments, one a line> -DRETRIED_ERROR=<text> -P <this file>

cmake_minimum_required(VERSION 3.25)

string(REPLACE "\n" ";" command "${COMMAND}")

function(run_command status_variable output_variable)
  execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  set(${status_variable} ${status} PARENT_SCOPE)
  set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

run_command(status output)
if(NOT status EQUAL 0)
  string(FIND "${output}" "${RETRIED_ERROR}" error_at)
  if(NOT error_at EQUAL -1)
    message("${output}")
    message("-- The run failed with the emulator's own error \"${RETRIED_ERROR}\": running it "
            "once more")
    run_command(status output)
  endif()
endif()
message("${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}")
endif()
