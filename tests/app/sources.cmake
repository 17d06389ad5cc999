# The application and the window back end open GL contexts (an SDL window, EGL). The software GL
# driver keeps threads until exit that make the exit-time leak check hang, so these tests have a
# binary of their own whose processes skip that check once they opened a context
# (AppTestSupport.cpp); km2_tests_host decides the same for its EGL tests on its own.
add_executable(km2_tests_app)
target_link_libraries(km2_tests_app PRIVATE km2_testsupport km2_app GTest::gtest_main)
target_sources(km2_tests_app PRIVATE
  ${KM2_PKG_DIR}/AppTestSupport.cpp
  ${KM2_PKG_DIR}/ApplicationTest.cpp
  ${KM2_PKG_DIR}/CommandLineTest.cpp
  ${KM2_PKG_DIR}/GameStartTest.cpp
)
gtest_discover_tests(km2_tests_app
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "KM2_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
