# Run after a test program is linked: lists its tests and writes one CTest test per suite, which
# runs the suite's tests in one process (--gtest_filter=Suite.*).
#
# A test program of the sanitizer build takes about a second to start and, at its exit, to look
# for leaks; with a process per test that was most of a test run on a machine of few cores.
#
# Expects TEST_EXECUTABLE, TEST_PREFIX (the program's name), WORKING_DIRECTORY, TIMEOUT and
# CTEST_FILE; TEST_EMULATOR, empty unless cross-compiling, is the command that runs the program.
if(TEST_EMULATOR)
  set(list_timeout 600)
else()
  set(list_timeout 60)
endif()
execute_process(COMMAND ${TEST_EMULATOR} "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors
                RESULT_VARIABLE result
                TIMEOUT ${list_timeout})
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} could not list its tests (${result}):\n${listing}\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(command "")
foreach(word IN LISTS TEST_EMULATOR ITEMS "${TEST_EXECUTABLE}")
  string(APPEND command "[==[${word}]==] ")
endforeach()
set(script "")
set(suites 0)
foreach(line IN LISTS lines)
  # Suites start in the first column ("Suite." or "Prefix/Suite.  # TypeParam = ..."); their
  # tests are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    string(APPEND script "add_test([==[${TEST_PREFIX}.${suite}]==] ${command}"
                         "[==[--gtest_filter=${suite}.*]==])\n"
                         "set_tests_properties([==[${TEST_PREFIX}.${suite}]==] PROPERTIES "
                         "WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] TIMEOUT ${TIMEOUT})\n")
    math(EXPR suites "${suites} + 1")
  endif()
endforeach()
if(suites EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
