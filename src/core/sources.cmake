target_sources(km2_game PRIVATE
  ${KM2_PKG_DIR}/Global.cpp
  # The top-level game sources (src/log.cpp) are listed here: source lists are only collected
  # from package folders.
  ${KM2_PKG_DIR}/../log.cpp
)
