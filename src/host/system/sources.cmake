target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/Capabilities.cpp
  ${KM2_PKG_DIR}/System.cpp
)
