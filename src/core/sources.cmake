target_sources(km2_game PRIVATE
  ${KM2_PKG_DIR}/AppPictures.cpp
  ${KM2_PKG_DIR}/Assets.cpp
  ${KM2_PKG_DIR}/AssetsPerLevel.cpp
  ${KM2_PKG_DIR}/Global.cpp
  ${KM2_PKG_DIR}/GlobalSound.cpp
  ${KM2_PKG_DIR}/GlobalCursors.cpp
  ${KM2_PKG_DIR}/ShellProbe.cpp
)
# The pictures that come with the application, drawn by tools/apppictures at build time.
set(KM2_APP_PICTURES ${PROJECT_BINARY_DIR}/generated/core/AppPicturesData.cpp)
add_custom_command(OUTPUT ${KM2_APP_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/core
  COMMAND km2_apppictures ${KM2_APP_PICTURES}
  DEPENDS km2_apppictures
  COMMENT "Drawing the application's pictures"
  VERBATIM)
target_sources(km2_game PRIVATE ${KM2_APP_PICTURES})
