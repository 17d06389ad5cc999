# Shared pieces of the benchmarks.
# The allocation-counting operator new: a program that links this replaces operator new for itself.
add_library(km2_bench_support STATIC
  ${KM2_PKG_DIR}/AllocationCounter.cpp
)
target_include_directories(km2_bench_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(km2_bench_support PUBLIC benchmark::benchmark)
# The counter is compiled as a Release build compiles it in every build (optimised, without the
# sanitizers' instrumentation, which keeps allocations alive), so that its self-test below checks
# the form the benchmarks are measured with.
set_source_files_properties(${KM2_PKG_DIR}/AllocationCounter.cpp PROPERTIES
  COMPILE_OPTIONS "-O2;-fno-sanitize=address,undefined")
if(KM2_TESTS)
  include(GoogleTest)
  add_executable(km2_tests_bench ${KM2_PKG_DIR}/AllocationCounterTest.cpp)
  target_link_libraries(km2_tests_bench PRIVATE km2_bench_support GTest::gtest_main)
  gtest_discover_tests(km2_tests_bench DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)  # names as in tests/CMakeLists.txt
endif()
# The raw-GL quad baseline the GPU and engine benchmarks compare against; kept apart so that
# linking it does not bring the counting operator new along.
add_library(km2_bench_rawgl STATIC
  ${KM2_PKG_DIR}/RawGlQuads.cpp
)
target_include_directories(km2_bench_rawgl PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(km2_bench_rawgl PUBLIC km2_host)
# The headless engine scene and frame-cost measurement of the engine-level benchmarks, and the
# frame of plain images that frames of drawn objects are measured against.
add_library(km2_bench_scene STATIC
  ${KM2_PKG_DIR}/HeadlessEngineScene.cpp
  ${KM2_PKG_DIR}/PlainImages.cpp
)
target_include_directories(km2_bench_scene PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(km2_bench_scene PUBLIC km2_engine benchmark::benchmark)
# The whole game on the headless runtime (real-clock runtime and teardown) of the game benchmarks.
add_library(km2_bench_game STATIC
  ${KM2_PKG_DIR}/HeadlessGame.cpp
)
target_include_directories(km2_bench_game PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(km2_bench_game PUBLIC km2_game)
