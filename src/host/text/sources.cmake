target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/Font.cpp
  ${KM2_PKG_DIR}/TextField.cpp
  ${KM2_PKG_DIR}/TextFormat.cpp
)
# Text of the native display list is rasterised with FreeType (fonts-dejavu-core at run time).
find_package(Freetype REQUIRED)
target_link_libraries(km2_host PRIVATE Freetype::Freetype)
