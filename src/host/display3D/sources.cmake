target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/AgalProgram.cpp
  ${KM2_PKG_DIR}/AgalTranslator.cpp
  ${KM2_PKG_DIR}/Context3D.cpp
  ${KM2_PKG_DIR}/ContextResource.cpp
  ${KM2_PKG_DIR}/DxtDecoder.cpp
  ${KM2_PKG_DIR}/EglPlatform.cpp
  ${KM2_PKG_DIR}/GlDevice.cpp
  ${KM2_PKG_DIR}/GlFunctions.cpp
  ${KM2_PKG_DIR}/IndexBuffer3D.cpp
  ${KM2_PKG_DIR}/NullDevice.cpp
  ${KM2_PKG_DIR}/Program3D.cpp
  ${KM2_PKG_DIR}/RectangleTexture.cpp
  ${KM2_PKG_DIR}/Texture.cpp
  ${KM2_PKG_DIR}/TextureBase.cpp
  ${KM2_PKG_DIR}/VertexBuffer3D.cpp
)
# GL entry points are loaded through the context supplier (eglGetProcAddress here), so only
# EGL is linked; PNG writing of bitmaps uses libpng.
find_package(OpenGL REQUIRED COMPONENTS EGL)
find_package(PNG REQUIRED)
target_link_libraries(km2_host PUBLIC OpenGL::EGL PNG::PNG)
