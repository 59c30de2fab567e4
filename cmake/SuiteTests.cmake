# Read by CTest for each test area: one CTest test for each GoogleTest suite of the area's program,
# named <area>.<suite> and labelled with the area, so that `ctest -j` runs the suites side by side;
# each case of a table (a value-parameterised test) is a CTest test of its own, and so is each case
# of a suite whose name matches MV_EACH_CASE: the long suites that drive the real editor, so that
# every CTest test stays well inside its time limit on a heavily loaded machine.
# The suites are listed by the program itself, again whenever it was built since the last listing,
# so that a suite added to an area is picked up without touching the build files.
# Set by the including file: MV_AREA, MV_EXE, MV_LIST (where the listing is kept), MV_TIMEOUT and
# MV_ENVIRONMENT (a list of NAME=VALUE), MV_EACH_CASE and MV_SLOW (regular expressions, or empty).

if(NOT EXISTS "${MV_EXE}")
  # Not built: the test says so by failing.
  add_test("${MV_AREA}" "${MV_EXE}")
  set_tests_properties("${MV_AREA}" PROPERTIES LABELS "${MV_AREA}")
  return()
endif()

if(NOT EXISTS "${MV_LIST}" OR "${MV_EXE}" IS_NEWER_THAN "${MV_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${MV_LIST}" OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${MV_LIST}")
  # Listing runs no test; the leak check has nothing to say about it.
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
  set(ENV{QT_QPA_PLATFORM} "offscreen")
  execute_process(COMMAND "${MV_EXE}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 300)
  set(suites "")
  if(rc EQUAL 0)
    # Suites start in the first column ("Suite." or "Prefix/Suite."), their tests are indented;
    # the comments after them ("  # GetParam() = ...") hold anything and are dropped first.
    string(REGEX REPLACE "[ \t]+# GetParam\\(\\) = [^\n]*" " @case" listing "${listing}")
    string(REGEX REPLACE "[ \t]+#[^\n]*" "" listing "${listing}")
    string(REPLACE ";" "," listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suite "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ ].*)\\.$")
        set(suite "${CMAKE_MATCH_1}")
        set(whole FALSE)
      elseif(line MATCHES "^ +([^ ]+) @case$")
        # A case of a table (a value-parameterised test) is a test of its own.
        list(APPEND suites "${suite}.${CMAKE_MATCH_1}")
      elseif(NOT MV_EACH_CASE STREQUAL "" AND suite MATCHES "${MV_EACH_CASE}" AND line MATCHES "^ +([^ ]+)$")
        list(APPEND suites "${suite}.${CMAKE_MATCH_1}")
      elseif(line MATCHES "^ +[^ ]" AND NOT whole)
        list(APPEND suites "${suite}.*")
        set(whole TRUE)
      endif()
    endforeach()
  endif()
  if(suites)
    file(WRITE "${MV_LIST}" "${suites}")
  else()
    # The program could not list its tests: the whole area runs as one test and shows why.
    file(REMOVE "${MV_LIST}")
    message(WARNING "${MV_EXE} --gtest_list_tests failed (${rc}): ${errors}")
  endif()
endif()

if(EXISTS "${MV_LIST}")
  file(READ "${MV_LIST}" suites)
else()
  set(suites "")
endif()

if(NOT suites)
  add_test("${MV_AREA}" "${MV_EXE}")
  set_tests_properties("${MV_AREA}" PROPERTIES LABELS "${MV_AREA}" TIMEOUT "${MV_TIMEOUT}"
                       ENVIRONMENT "${MV_ENVIRONMENT}")
  return()
endif()

# A test that selects nothing fails: a suite that went away since the listing is not a pass.
foreach(filter IN LISTS suites)
  string(REGEX REPLACE "\\.\\*$" "" name "${MV_AREA}.${filter}")
  add_test("${name}" "${MV_EXE}" "--gtest_filter=${filter}")
  set(timeout "${MV_TIMEOUT}")
  string(REGEX REPLACE "\\..*$" "" suite "${filter}")
  if(NOT MV_SLOW STREQUAL "" AND suite MATCHES "${MV_SLOW}")
    math(EXPR timeout "${MV_TIMEOUT} * 2")
  endif()
  set_tests_properties("${name}" PROPERTIES LABELS "${MV_AREA}" TIMEOUT "${timeout}"
                       ENVIRONMENT "${MV_ENVIRONMENT}"
                       FAIL_REGULAR_EXPRESSION "Running 0 tests from 0 test suites")
endforeach()
