target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/BitmapFontTest.cpp
  ${KM2_PKG_DIR}/MiniBitmapFontTest.cpp
  ${KM2_PKG_DIR}/TextFieldTest.cpp
)
