target_sources(km2_game PRIVATE
  ${KM2_PKG_DIR}/Assets.cpp
  ${KM2_PKG_DIR}/Global.cpp
)
