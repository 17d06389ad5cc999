target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/EventClassesTest.cpp
  ${KM2_PKG_DIR}/EventDispatcherTest.cpp
)
