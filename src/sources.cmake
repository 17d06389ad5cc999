# The top-level game sources (global namespace).
target_sources(km2_game PRIVATE
  ${KM2_PKG_DIR}/log.cpp
)
