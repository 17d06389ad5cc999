target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/Canvas.cpp
  ${KM2_PKG_DIR}/OverlayLayer.cpp
  ${KM2_PKG_DIR}/OverlayRenderer.cpp
)
