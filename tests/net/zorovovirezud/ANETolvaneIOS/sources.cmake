target_sources(km2_tests_extension PRIVATE
  ${KM2_PKG_DIR}/GameCenterTest.cpp
)
