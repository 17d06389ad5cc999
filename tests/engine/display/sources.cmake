target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/BlendModeTest.cpp
  ${KM2_PKG_DIR}/DisplayObjectContainerTest.cpp
  ${KM2_PKG_DIR}/DisplayObjectTest.cpp
  ${KM2_PKG_DIR}/QuadBatchTest.cpp
  ${KM2_PKG_DIR}/QuadImageTest.cpp
  ${KM2_PKG_DIR}/SpriteTest.cpp
  ${KM2_PKG_DIR}/StageTest.cpp
)
