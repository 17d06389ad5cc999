target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/File.cpp
  ${KM2_PKG_DIR}/FileStream.cpp
)
