target_sources(km2_tests_host PRIVATE
  ${KM2_PKG_DIR}/FileStreamTest.cpp
  ${KM2_PKG_DIR}/FileTest.cpp
)
