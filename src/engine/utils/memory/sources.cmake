target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/Memory.cpp
  ${KM2_PKG_DIR}/MemoryBlock.cpp
)
