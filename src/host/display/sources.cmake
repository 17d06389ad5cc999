target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/Bitmap.cpp
  ${KM2_PKG_DIR}/BitmapData.cpp
  ${KM2_PKG_DIR}/ContentDecoder.cpp
  ${KM2_PKG_DIR}/DisplayObject.cpp
  ${KM2_PKG_DIR}/DisplayObjectContainer.cpp
  ${KM2_PKG_DIR}/Graphics.cpp
  ${KM2_PKG_DIR}/Loader.cpp
  ${KM2_PKG_DIR}/MovieClip.cpp
  ${KM2_PKG_DIR}/PngReader.cpp
  ${KM2_PKG_DIR}/PngWriter.cpp
  ${KM2_PKG_DIR}/Shape.cpp
  ${KM2_PKG_DIR}/Sprite.cpp
  ${KM2_PKG_DIR}/Stage.cpp
  ${KM2_PKG_DIR}/Stage3D.cpp
)
# Bitmaps are read and written as PNG (pictures of the application, screenshots) with libpng.
find_package(PNG REQUIRED)
target_link_libraries(km2_host PRIVATE PNG::PNG)
# The loader decodes PNG with libpng and JPEG with libjpeg-turbo.
find_package(JPEG REQUIRED)
target_link_libraries(km2_host PRIVATE JPEG::JPEG)
