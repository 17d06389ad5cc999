# The checkout added to another CMake project with add_subdirectory: a scratch parent project in
# WORK_DIR/parent takes it in (binary folder "km2"), with the tests and benchmarks on, and is
# configured; then one small target is built. Every folder of the project must be named through
# the project's own source and binary directories: a path into the parent's source folder or into
# the top of the parent's build folder is a folder named through the top-level project, which
# exists only when this project is the top level.
#
#   cmake -DKM2_CHECKOUT=DIR -DWORK_DIR=DIR -DGENERATOR=NAME -DC_COMPILER=PATH -DCXX_COMPILER=PATH
#         -P AsSubproject.cmake
foreach(var KM2_CHECKOUT WORK_DIR GENERATOR C_COMPILER CXX_COMPILER)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(parent ${WORK_DIR}/parent)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${parent})
file(WRITE ${parent}/CMakeLists.txt
  "cmake_minimum_required(VERSION 3.25)\n"
  "project(Parent LANGUAGES C CXX)\n"
  "add_subdirectory(\"${KM2_CHECKOUT}\" km2)\n")

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${parent} -B ${build} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
          -DKM2_TESTS=ON -DKM2_BENCH=ON
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the parent project failed:\n${output}")
endif()

# What the configuration wrote down: compile and link lines, custom commands and test commands.
file(GLOB_RECURSE generated ${build}/*.ninja ${build}/*Makefile ${build}/*.make ${build}/*CTestTestfile.cmake)
list(LENGTH generated count)
if(count EQUAL 0)
  message(FATAL_ERROR "no build files under ${build}")
endif()
set(wrong ${parent}/src ${parent}/tools ${parent}/tests ${parent}/bench ${parent}/scripts
          ${build}/levelset ${build}/generated ${build}/kelpmoor2 ${build}/window-walk)
set(failures "")
foreach(file ${generated})
  file(READ ${file} text)
  foreach(path ${wrong})
    string(FIND "${text}" "${path}" at)
    if(NOT at EQUAL -1)
      string(APPEND failures "${file} names ${path}\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "folders named through the top-level project:\n${failures}")
endif()

# The level-file writer finds its own headers through its folder.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target km2_lvl
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building km2_lvl inside the parent project failed:\n${output}")
endif()
message(STATUS "configured as a subproject (${count} build files checked), km2_lvl built")
