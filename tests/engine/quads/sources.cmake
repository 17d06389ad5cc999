target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/QuadImageTest.cpp
  ${KM2_PKG_DIR}/QuadBatchTest.cpp
)
