target_sources(km2_tests_host PRIVATE
  ${KM2_PKG_DIR}/Matrix3DTest.cpp
  ${KM2_PKG_DIR}/MatrixTest.cpp
  ${KM2_PKG_DIR}/RectanglePointTest.cpp
)
