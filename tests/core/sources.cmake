target_sources(km2_tests_game PRIVATE
  ${KM2_PKG_DIR}/AppPicturesTest.cpp
  ${KM2_PKG_DIR}/AssetsFuzzTest.cpp
  ${KM2_PKG_DIR}/AssetsGoldenTest.cpp
  ${KM2_PKG_DIR}/AssetsLoaderTest.cpp
  ${KM2_PKG_DIR}/AssetsRegistryTest.cpp
  ${KM2_PKG_DIR}/AssetsReleaseTest.cpp
  ${KM2_PKG_DIR}/AssetsRestoreTest.cpp
  ${KM2_PKG_DIR}/AssetsSoundsTest.cpp
  ${KM2_PKG_DIR}/AssetsTexturesTest.cpp
  ${KM2_PKG_DIR}/GlobalCursorsTest.cpp
  ${KM2_PKG_DIR}/GlobalSignInTest.cpp
  ${KM2_PKG_DIR}/GlobalSoundTest.cpp
  ${KM2_PKG_DIR}/GlobalTest.cpp
)
