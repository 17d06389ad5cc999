target_sources(km2_tests_host PRIVATE
  ${KM2_PKG_DIR}/GpuTestSupport.cpp
  ${KM2_PKG_DIR}/AgalOpcodeTest.cpp
  ${KM2_PKG_DIR}/BitmapDataTest.cpp
  ${KM2_PKG_DIR}/Context3DTest.cpp
  ${KM2_PKG_DIR}/GlDeviceClearTest.cpp
  ${KM2_PKG_DIR}/GlPixelTest.cpp
  ${KM2_PKG_DIR}/Stage3DTest.cpp
)
