target_sources(km2_extension PRIVATE
  ${KM2_PKG_DIR}/GCAchievement.cpp
  ${KM2_PKG_DIR}/GCLocalPlayer.cpp
  ${KM2_PKG_DIR}/GameCenter.cpp
  ${KM2_PKG_DIR}/resetForTests.cpp
)
