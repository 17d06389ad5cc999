find_package(pugixml REQUIRED)
target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/AtfData.cpp
  ${KM2_PKG_DIR}/ConcreteTexture.cpp
  ${KM2_PKG_DIR}/SubTexture.cpp
  ${KM2_PKG_DIR}/Texture.cpp
  ${KM2_PKG_DIR}/TextureAtlas.cpp
  ${KM2_PKG_DIR}/TextureOptions.cpp
  ${KM2_PKG_DIR}/TextureSmoothing.cpp
)
target_link_libraries(km2_engine PUBLIC pugixml::pugixml)
