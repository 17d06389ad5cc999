target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/ColorMatrixFilterTest.cpp
  ${KM2_PKG_DIR}/FragmentFilterTest.cpp
)
