# The harness. Lang and host: km2_testsupport; the engine: km2_testsupport_engine; the extension:
# km2_testsupport_extension; the game: km2_testsupport_game; level data: km2_testsupport_lvl;
# the host tests' shaders: km2_testsupport_shaders. The mains (TestMain.cpp with LeakCheck.cpp) are
# objects of each binary (see tests/CMakeLists.txt).
target_sources(km2_testsupport PRIVATE
  ${KM2_PKG_DIR}/AppDirectories.cpp
  ${KM2_PKG_DIR}/AtfBuilder.cpp
  ${KM2_PKG_DIR}/AudioFixtures.cpp
  ${KM2_PKG_DIR}/FakePlatformServices.cpp
  ${KM2_PKG_DIR}/GlContext.cpp
  ${KM2_PKG_DIR}/Golden.cpp
  ${KM2_PKG_DIR}/HeadlessHost.cpp
  ${KM2_PKG_DIR}/Input.cpp
  ${KM2_PKG_DIR}/RecordingDevice.cpp
  ${KM2_PKG_DIR}/TemporaryDirectory.cpp
)
# Test sounds are encoded at test time.
pkg_check_modules(MP3LAME REQUIRED IMPORTED_TARGET lame)
target_link_libraries(km2_testsupport PRIVATE PkgConfig::MP3LAME)
# The level data registry on a headless engine, with packs written to a temporary data directory.
target_sources(km2_testsupport_game PRIVATE
  ${KM2_PKG_DIR}/AssetsTestSupport.cpp
  ${KM2_PKG_DIR}/GameWalk.cpp
  ${KM2_PKG_DIR}/GameWalkCoast.cpp
  ${KM2_PKG_DIR}/GameWalkOpening.cpp
  ${KM2_PKG_DIR}/GameWalkPantry.cpp
  ${KM2_PKG_DIR}/Playthrough.cpp
  ${KM2_PKG_DIR}/ShellFixture.cpp
  ${KM2_PKG_DIR}/SoundServiceFixture.cpp
)
# Playthroughs play the synthetic level set that the build generates.
target_compile_definitions(km2_testsupport_game PRIVATE KM2_LEVELSET_DIR="${PROJECT_BINARY_DIR}/levelset")
add_dependencies(km2_testsupport_game km2_levelset)
target_sources(km2_testsupport_engine PRIVATE
  ${KM2_PKG_DIR}/HeadlessEngine.cpp
)
target_sources(km2_testsupport_extension PRIVATE
  ${KM2_PKG_DIR}/ExtensionFixture.cpp
)
target_sources(km2_testsupport_lvl PRIVATE
  ${KM2_PKG_DIR}/LevelSamples.cpp
)
target_sources(km2_testsupport_shaders PRIVATE
  ${KM2_PKG_DIR}/Shaders.cpp
)
# The shader texts of ShaderTexts.def, assembled with the engine's assembler when the tests are built.
target_sources(km2_assemble_shaders PRIVATE
  ${KM2_PKG_DIR}/AssembleShaders.cpp
)
set(KM2_TEST_SHADER_TABLE ${CMAKE_CURRENT_BINARY_DIR}/generated/ShaderTable.cpp)
add_custom_command(OUTPUT ${KM2_TEST_SHADER_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND km2_assemble_shaders ${KM2_TEST_SHADER_TABLE}
  DEPENDS km2_assemble_shaders
  COMMENT "Assembling the shaders of the host tests"
  VERBATIM)
target_sources(km2_testsupport_shaders PRIVATE ${KM2_TEST_SHADER_TABLE})
