target_sources(km2_tests_host PRIVATE
  ${KM2_PKG_DIR}/AgalOpcodeTest.cpp
  ${KM2_PKG_DIR}/GlDeviceClearTest.cpp
  ${KM2_PKG_DIR}/GlPixelTest.cpp
)
