target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/DelayedCallTest.cpp
  ${KM2_PKG_DIR}/JugglerTest.cpp
  ${KM2_PKG_DIR}/TransitionsTest.cpp
  ${KM2_PKG_DIR}/TweenFunctionTest.cpp
  ${KM2_PKG_DIR}/TweenSoundTest.cpp
  ${KM2_PKG_DIR}/TweenTest.cpp
)
