target_sources(km2_testsupport PRIVATE
  ${KM2_PKG_DIR}/ExtensionFixture.cpp
  ${KM2_PKG_DIR}/FakePlatformServices.cpp
  ${KM2_PKG_DIR}/LevelSamples.cpp
  ${KM2_PKG_DIR}/TempDirectory.cpp
  ${KM2_PKG_DIR}/TemporaryDirectory.cpp
)
