# The names ctest lists are the GoogleTest names, readable and the same from build to build.
# gtest_discover_tests names a parameterised case by its parameter's printed value unless told
# not to (NO_PRETTY_VALUES), and a parameter without a printer prints as its raw bytes
# ("16-byte object <60-AC 44-02 ...>"), pointers and all, which change with every build; with a
# name generator the printed value is appended as a comment ("/Plain  # GetParam() = Plain").
# Every name the build's ctest lists is read; one that carries a printed value, raw bytes or an
# address fails the check, naming the test.
#
#   cmake -DCTEST=PATH -DBUILD_DIR=DIR -P ReadableTestNames.cmake
foreach(var CTEST BUILD_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${result}):\n${errors}")
endif()
# Only the check's own reading: a semicolon would split a line as a list.
string(REPLACE ";" "," output "${output}")
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" lines "${output}")
list(LENGTH lines count)
if(count EQUAL 0)
  message(FATAL_ERROR "ctest lists no tests:\n${output}")
endif()

set(bad "")
foreach(line ${lines})
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
  if(name MATCHES "#|byte object|0x[0-9A-Fa-f]")
    string(APPEND bad "\n  ${name}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "Test names that carry a printed parameter, raw bytes or an address (list the "
                      "binary with NO_PRETTY_VALUES and give the suite a name generator):${bad}")
endif()
message(STATUS "${count} test names, none with a printed parameter")
