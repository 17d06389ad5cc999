target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/EventClassesTest.cpp
  ${KM2_PKG_DIR}/EventDispatcherTest.cpp
  ${KM2_PKG_DIR}/TouchMarkerTest.cpp
  ${KM2_PKG_DIR}/TouchProcessorTest.cpp
  ${KM2_PKG_DIR}/TouchTest.cpp
)
