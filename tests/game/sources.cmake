target_sources(km2_tests_game PRIVATE
  ${KM2_PKG_DIR}/LogTest.cpp
  ${KM2_PKG_DIR}/MainTest.cpp
  ${KM2_PKG_DIR}/ShellSceneTest.cpp
  ${KM2_PKG_DIR}/StatesTest.cpp
)
