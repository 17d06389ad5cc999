target_sources(km2_tests_host PRIVATE
  ${KM2_PKG_DIR}/MixerTest.cpp
  ${KM2_PKG_DIR}/SoundTest.cpp
)
