target_sources(km2_tests_game PRIVATE
  ${KM2_PKG_DIR}/MenuSavesTest.cpp
  ${KM2_PKG_DIR}/MenuTest.cpp
)
