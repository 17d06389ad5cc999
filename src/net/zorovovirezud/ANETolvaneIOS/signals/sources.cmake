target_sources(km2_extension PRIVATE
  ${KM2_PKG_DIR}/SignalBase.cpp
)
