target_sources(km2_tests_host PRIVATE
  ${KM2_PKG_DIR}/MouseTest.cpp
)
