target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/Runtime.cpp
  ${KM2_PKG_DIR}/openRuntime.cpp
  ${KM2_PKG_DIR}/resetForTests.cpp
  ${KM2_PKG_DIR}/trace.cpp
)
