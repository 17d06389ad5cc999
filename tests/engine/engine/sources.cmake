target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/EngineFixture.cpp
  ${KM2_PKG_DIR}/EngineContextTest.cpp
  ${KM2_PKG_DIR}/EngineFrameTest.cpp
)
target_sources(km2_tests_engine PRIVATE ${KM2_PKG_DIR}/TouchMarkerTest.cpp)
