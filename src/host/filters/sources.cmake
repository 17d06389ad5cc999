target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/BitmapFilter.cpp
)
