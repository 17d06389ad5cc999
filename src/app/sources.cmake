target_sources(km2_app PRIVATE
  ${KM2_PKG_DIR}/Application.cpp
  ${KM2_PKG_DIR}/CommandLine.cpp
  ${KM2_PKG_DIR}/EmptyRoot.cpp
)
