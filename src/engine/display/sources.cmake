target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/BlendMode.cpp
  ${KM2_PKG_DIR}/DisplayObject.cpp
  ${KM2_PKG_DIR}/DisplayObjectContainer.cpp
  ${KM2_PKG_DIR}/Image.cpp
  ${KM2_PKG_DIR}/Quad.cpp
  ${KM2_PKG_DIR}/QuadBatch.cpp
  ${KM2_PKG_DIR}/Sprite.cpp
  ${KM2_PKG_DIR}/Stage.cpp
)
