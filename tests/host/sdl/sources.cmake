target_sources(km2_tests_host PRIVATE
  ${KM2_PKG_DIR}/AudioOutputTest.cpp
  ${KM2_PKG_DIR}/KeyMapTest.cpp
  ${KM2_PKG_DIR}/SdlRuntimeTest.cpp
)
# The tests make SDL events of their own; SDL is host's private library otherwise.
target_link_libraries(km2_tests_host PRIVATE PkgConfig::SDL2)
target_link_libraries(km2_tests_app PRIVATE PkgConfig::SDL2)
