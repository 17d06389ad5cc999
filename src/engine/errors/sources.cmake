target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/AbstractClassError.cpp
  ${KM2_PKG_DIR}/AbstractMethodError.cpp
  ${KM2_PKG_DIR}/MissingContextError.cpp
)
