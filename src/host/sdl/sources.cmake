# The window back end: window, OpenGL context, input, cursors.
target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/AudioOutput.cpp
  ${KM2_PKG_DIR}/Compositor.cpp
  ${KM2_PKG_DIR}/Cursors.cpp
  ${KM2_PKG_DIR}/KeyMap.cpp
  ${KM2_PKG_DIR}/SdlGlPlatform.cpp
  ${KM2_PKG_DIR}/SdlRuntime.cpp
  ${KM2_PKG_DIR}/Window.cpp
)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
target_link_libraries(km2_host PRIVATE PkgConfig::SDL2)
