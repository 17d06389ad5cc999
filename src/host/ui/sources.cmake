target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/Mouse.cpp
  ${KM2_PKG_DIR}/MouseCursorData.cpp
  ${KM2_PKG_DIR}/Multitouch.cpp
)
