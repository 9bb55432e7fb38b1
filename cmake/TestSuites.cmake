# Run by CTest before the tests (see orvalen_test_suites in tests/CMakeLists.txt):
# lists the test program's suites and writes one CTest test per suite, or per
# run of TEST_SUITES_PER_RUN suites in the order the program lists them, so
# that a suite's cases share one process and what the suite sets up once. A
# test of several suites is named after them, joined by "+"
# ("Affector+AffectorProcessor"), so that a pattern naming a suite still
# selects it.
#
# Input variables: TEST_PROGRAM, TEST_PREFIX (put before each test's name),
# TEST_SUITES_PER_RUN (1 when not set), TEST_LONG_SUITES (suites that run in a
# process of their own), TEST_WORKING_DIR, TEST_PROPERTIES (the
# properties of every test, as the text of set_tests_properties' arguments),
# CTEST_FILE (the file to write).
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

if(NOT TEST_SUITES_PER_RUN)
  set(TEST_SUITES_PER_RUN 1)
endif()
set(_runs "")
set(_run "")
foreach(_suite IN LISTS _suites)
  if(_suite IN_LIST TEST_LONG_SUITES)
    list(APPEND _runs "${_suite}")
    continue()
  endif()
  list(APPEND _run "${_suite}")
  list(LENGTH _run _count)
  if(_count EQUAL TEST_SUITES_PER_RUN)
    string(JOIN "|" _joined ${_run})
    list(APPEND _runs "${_joined}")
    set(_run "")
  endif()
endforeach()
if(_run)
  string(JOIN "|" _joined ${_run})
  list(APPEND _runs "${_joined}")
endif()

set(_script "")
foreach(_joined IN LISTS _runs)
  string(REPLACE "|" "+" _name "${_joined}")
  string(REPLACE "|" ".*:" _filter "${_joined}")
  string(APPEND _script "add_test([==[${TEST_PREFIX}${_name}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${_filter}.*]==])\n")
  string(APPEND _script "set_tests_properties([==[${TEST_PREFIX}${_name}]==] PROPERTIES "
    "WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] ${TEST_PROPERTIES})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${_script}")
