target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/AgalProgram.cpp
  ${KM2_PKG_DIR}/Context3D.cpp
  ${KM2_PKG_DIR}/ContextResource.cpp
  ${KM2_PKG_DIR}/DxtDecoder.cpp
  ${KM2_PKG_DIR}/IndexBuffer3D.cpp
  ${KM2_PKG_DIR}/NullDevice.cpp
  ${KM2_PKG_DIR}/Program3D.cpp
  ${KM2_PKG_DIR}/RectangleTexture.cpp
  ${KM2_PKG_DIR}/Texture.cpp
  ${KM2_PKG_DIR}/TextureBase.cpp
  ${KM2_PKG_DIR}/VertexBuffer3D.cpp
)
