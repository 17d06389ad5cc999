target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/ColorMatrixFilter.cpp
  ${KM2_PKG_DIR}/FragmentFilter.cpp
  ${KM2_PKG_DIR}/FragmentFilterMode.cpp
)
