target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/Base64.cpp
)
