target_sources(km2_tests_host PRIVATE
  ${KM2_PKG_DIR}/BitmapDataTest.cpp
  ${KM2_PKG_DIR}/LoaderTest.cpp
  ${KM2_PKG_DIR}/NativeDisplayListTest.cpp
  ${KM2_PKG_DIR}/Stage3DTest.cpp
  ${KM2_PKG_DIR}/StageTest.cpp
)
# The loader's tests write their images and movie files with the level-file writers.
target_link_libraries(km2_tests_host PRIVATE km2_lvl)
