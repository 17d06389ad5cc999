# The top-level game sources (namespace game).
target_sources(km2_game PRIVATE
  ${KM2_PKG_DIR}/Kelpmoor2.cpp
  ${KM2_PKG_DIR}/Main.cpp
  ${KM2_PKG_DIR}/States.cpp
  ${KM2_PKG_DIR}/log.cpp
  ${KM2_PKG_DIR}/resetForTests.cpp
)
