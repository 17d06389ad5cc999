target_sources(km2_game PRIVATE
  ${KM2_PKG_DIR}/Budoar.cpp
  ${KM2_PKG_DIR}/Planina.cpp
  ${KM2_PKG_DIR}/Intro.cpp
  ${KM2_PKG_DIR}/Kanalizace.cpp
  ${KM2_PKG_DIR}/Kompotarna.cpp
  ${KM2_PKG_DIR}/Logo.cpp
  ${KM2_PKG_DIR}/Poklop.cpp
  ${KM2_PKG_DIR}/Les.cpp
  ${KM2_PKG_DIR}/Nora.cpp
  ${KM2_PKG_DIR}/Scene.cpp
  ${KM2_PKG_DIR}/Majak.cpp
  ${KM2_PKG_DIR}/SceneTable.cpp
  ${KM2_PKG_DIR}/Snekoun.cpp
  ${KM2_PKG_DIR}/Sopouch.cpp
  ${KM2_PKG_DIR}/Strojovna.cpp
)
