# Run by CTest before the tests (see orvalen_test_suites in tests/CMakeLists.txt):
# lists the test program's suites and writes one CTest test per suite, so that
# a suite's cases share one process and what the suite sets up once.
#
# Input variables: TEST_PROGRAM, TEST_PREFIX (put before each suite's name),
# TEST_WORKING_DIR, TEST_PROPERTIES (the properties of every test, as the text
# of set_tests_properties' arguments), CTEST_FILE (the file to write).
cmake_minimum_required(VERSION 3.22)

execute_process(
  COMMAND "${TEST_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 300
  OUTPUT_VARIABLE _output
  ERROR_VARIABLE _errors
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_PROGRAM} failed (${_result}):\n${_output}\n${_errors}")
endif()

# Suite lines start in the first column and end with "." (a typed suite adds
# "  # TypeParam = ..."); the cases below them are indented.
string(REPLACE ";" "\\;" _output "${_output}")
string(REPLACE "\n" ";" _lines "${_output}")
set(_suites "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    list(APPEND _suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES _suites)

set(_script "")
foreach(_suite IN LISTS _suites)
  string(APPEND _script "add_test([==[${TEST_PREFIX}${_suite}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${_suite}.*]==])\n")
  string(APPEND _script "set_tests_properties([==[${TEST_PREFIX}${_suite}]==] PROPERTIES "
    "WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] ${TEST_PROPERTIES})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${_script}")
