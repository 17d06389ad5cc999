target_sources(km2_game PRIVATE
  ${KM2_PKG_DIR}/Debug.cpp
  ${KM2_PKG_DIR}/ITimelineShell.cpp
)
