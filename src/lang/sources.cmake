target_sources(km2_lang PRIVATE
  ${KM2_PKG_DIR}/Error.cpp
)
