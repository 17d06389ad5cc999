target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/ColorTest.cpp
  ${KM2_PKG_DIR}/FastMathTest.cpp
  ${KM2_PKG_DIR}/MatrixUtilTest.cpp
  ${KM2_PKG_DIR}/RectangleUtilTest.cpp
  ${KM2_PKG_DIR}/SystemUtilTest.cpp
  ${KM2_PKG_DIR}/UtilityFunctionsTest.cpp
  ${KM2_PKG_DIR}/VertexDataTest.cpp
)
