target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/resetForTests.cpp
)
