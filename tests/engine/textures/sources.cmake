target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/AtfDataTest.cpp
  ${KM2_PKG_DIR}/SubTextureTest.cpp
  ${KM2_PKG_DIR}/TextureAtlasTest.cpp
  ${KM2_PKG_DIR}/TexturePixelTest.cpp
  ${KM2_PKG_DIR}/TextureRestoreTest.cpp
  ${KM2_PKG_DIR}/TextureTest.cpp
)
