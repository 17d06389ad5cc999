target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/ColorTest.cpp
  ${KM2_PKG_DIR}/UtilityFunctionsTest.cpp
)
