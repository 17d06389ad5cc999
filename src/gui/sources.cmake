target_sources(km2_game PRIVATE
  ${KM2_PKG_DIR}/Hvezda.cpp
  ${KM2_PKG_DIR}/Menu.cpp
  ${KM2_PKG_DIR}/MenuBtn.cpp
)
