target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/DisplayObject.cpp
  ${KM2_PKG_DIR}/DisplayObjectContainer.cpp
  ${KM2_PKG_DIR}/Stage.cpp
)
