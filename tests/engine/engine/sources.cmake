target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/EngineFixture.cpp
  ${KM2_PKG_DIR}/EngineContextTest.cpp
  ${KM2_PKG_DIR}/EngineFrameTest.cpp
  ${KM2_PKG_DIR}/StatsDisplayTest.cpp
)
target_sources(km2_tests_engine PRIVATE ${KM2_PKG_DIR}/TouchMarkerTest.cpp)
# Pixel tests compare with tests/golden through the GPU tests' helpers.
target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/EngineGoldenTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/host/display3D/GpuTestSupport.cpp
)
# The engine in an SDL window has a binary of its own: its processes open a window GL context and
# then skip the exit-time leak check (WindowTestSupport.cpp).
add_executable(km2_tests_engine_window)
target_link_libraries(km2_tests_engine_window PRIVATE km2_testsupport GTest::gtest_main)
target_sources(km2_tests_engine_window PRIVATE
  ${KM2_PKG_DIR}/EngineWindowTest.cpp
  ${KM2_PKG_DIR}/WindowTestSupport.cpp
)
gtest_discover_tests(km2_tests_engine_window
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "KM2_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
