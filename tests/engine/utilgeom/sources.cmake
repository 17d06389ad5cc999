target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/MatrixUtilTest.cpp
  ${KM2_PKG_DIR}/RectangleUtilTest.cpp
  ${KM2_PKG_DIR}/SystemUtilTest.cpp
)
