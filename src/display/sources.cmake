target_sources(km2_game PRIVATE
  ${KM2_PKG_DIR}/Debug.cpp
  ${KM2_PKG_DIR}/Hvezdy.cpp
  ${KM2_PKG_DIR}/ITimelineShell.cpp
  ${KM2_PKG_DIR}/SensorQuad.cpp
  ${KM2_PKG_DIR}/TextureAnim.cpp
  ${KM2_PKG_DIR}/TimelineMovie.cpp
  ${KM2_PKG_DIR}/TimelineObject.cpp
  ${KM2_PKG_DIR}/TimelineShape2.cpp
  ${KM2_PKG_DIR}/TimelineSprite.cpp
)
