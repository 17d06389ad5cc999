target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/Matrix.cpp
  ${KM2_PKG_DIR}/Matrix3D.cpp
  ${KM2_PKG_DIR}/Point.cpp
  ${KM2_PKG_DIR}/Rectangle.cpp
)
