# The OpenGL device: GL entry points are loaded through the context supplier (eglGetProcAddress
# headless, SDL for a window), so only EGL is linked.
target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/AgalTranslator.cpp
  ${KM2_PKG_DIR}/EglPlatform.cpp
  ${KM2_PKG_DIR}/GlDevice.cpp
  ${KM2_PKG_DIR}/GlFunctions.cpp
)
find_package(OpenGL REQUIRED COMPONENTS EGL)
target_link_libraries(km2_host PRIVATE OpenGL::EGL)
