target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/GaplessLoopedSoundTest.cpp
)
