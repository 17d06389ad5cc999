target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/BitmapChar.cpp
  ${KM2_PKG_DIR}/BitmapFont.cpp
  ${KM2_PKG_DIR}/MiniBitmapFont.cpp
  ${KM2_PKG_DIR}/MiniBitmapFontData.cpp
  ${KM2_PKG_DIR}/TextField.cpp
  ${KM2_PKG_DIR}/TextFieldAutoSize.cpp
)
