# Read by CTest as it starts, in a build for another machine: one test for each suite of the
# native build's end-to-end tests that carries one of LABELS, run by the native test program
# against this build's programs under the emulator. The suites are those the native build lists
# at that moment, so that one added or renamed there is run here without a change here.

get_filename_component(native_tests "${NATIVE_E2E_TESTS}" DIRECTORY)
list(JOIN LABELS "|" label_pattern)
execute_process(COMMAND ${CTEST} --test-dir ${native_tests} --show-only=json-v1
                        -L "^(${label_pattern})$"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_QUIET)
set(count 0)
if(status EQUAL 0)
  string(JSON count ERROR_VARIABLE json_error LENGTH "${listing}" tests)
endif()
if(NOT count GREATER 0)
  add_test(E2eUnderEmulator ${CMAKE} -E echo
           "No labelled end-to-end tests in ${native_tests}: build the debug preset first")
  set_tests_properties(E2eUnderEmulator PROPERTIES FAIL_REGULAR_EXPRESSION ".")
  return()
endif()

# Each test's full GoogleTest name, from its filter, gathered by suite.
set(suites "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON arguments LENGTH "${listing}" tests ${index} command)
  math(EXPR last_argument "${arguments} - 1")
  foreach(argument_index RANGE 1 ${last_argument})
    string(JSON argument GET "${listing}" tests ${index} command ${argument_index})
    if(argument MATCHES "^--gtest_filter=(.*)$")
      set(test_name "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "^([^.]*/)?([^./]+)\\..*$" "\\2" suite "${test_name}")
      # CTest reads this file without a policy version: IN_LIST isn't known here.
      list(FIND suites ${suite} seen)
      if(seen EQUAL -1)
        list(APPEND suites ${suite})
        set(filter_${suite} "${test_name}")
      else()
        string(APPEND filter_${suite} ":${test_name}")
      endif()
    endif()
  endforeach()
endforeach()

foreach(suite IN LISTS suites)
  set(name "E2eUnderEmulator.${suite}")
  if(RETRIED_ERROR)
    add_test(${name} ${CMAKE} "-DCOMMAND=${NATIVE_E2E_TESTS}\n--gtest_filter=${filter_${suite}}"
             "-DRETRIED_ERROR=${RETRIED_ERROR}" -P ${RUN_ONCE_MORE})
  else()
    add_test(${name} ${NATIVE_E2E_TESTS} "--gtest_filter=${filter_${suite}}")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ENVIRONMENT}" TIMEOUT 600)
  if(FIXTURE)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${FIXTURE})
  endif()
endforeach()
