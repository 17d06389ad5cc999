target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/EngineFixture.cpp
  ${KM2_PKG_DIR}/EngineContextTest.cpp
  ${KM2_PKG_DIR}/EngineFrameTest.cpp
)
target_sources(km2_tests_engine PRIVATE ${KM2_PKG_DIR}/TouchMarkerTest.cpp)
# Pixel tests compare with tests/golden through the GPU tests' helpers.
target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/EngineGoldenTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/host/display3D/GpuTestSupport.cpp
)
