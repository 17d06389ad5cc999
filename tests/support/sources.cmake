target_sources(km2_testsupport PRIVATE
  ${KM2_PKG_DIR}/AppDirectories.cpp
  ${KM2_PKG_DIR}/AudioFixtures.cpp
  ${KM2_PKG_DIR}/ExtensionFixture.cpp
  ${KM2_PKG_DIR}/FakePlatformServices.cpp
  ${KM2_PKG_DIR}/LevelSamples.cpp
  ${KM2_PKG_DIR}/ShellFixture.cpp
  ${KM2_PKG_DIR}/TemporaryDirectory.cpp
)
# Test sounds are encoded at test time.
pkg_check_modules(MP3LAME REQUIRED IMPORTED_TARGET lame)
target_link_libraries(km2_testsupport PRIVATE PkgConfig::MP3LAME)
