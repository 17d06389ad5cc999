# The level-set generator: its description reader and sounds (tools binary), and the generated
# set loaded through the game's loader (game binary; reads the build's level set).
target_sources(km2_tests_tools PRIVATE
  ${KM2_PKG_DIR}/DescriptionTest.cpp
)
target_link_libraries(km2_tests_tools PRIVATE km2_levelgen_lib)
target_sources(km2_tests_game PRIVATE
  ${KM2_PKG_DIR}/LevelSetPicturesTest.cpp
  ${KM2_PKG_DIR}/LevelSetTest.cpp
)
target_link_libraries(km2_tests_game PRIVATE km2_levelgen_lib)
target_compile_definitions(km2_tests_game PRIVATE KM2_LEVELSET_DIR="${PROJECT_BINARY_DIR}/levelset")
add_dependencies(km2_tests_game km2_levelset)
