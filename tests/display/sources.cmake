target_sources(km2_tests_game PRIVATE
  ${KM2_PKG_DIR}/DebugTest.cpp
  ${KM2_PKG_DIR}/HvezdyTest.cpp
  ${KM2_PKG_DIR}/SensorRegistryTest.cpp
  ${KM2_PKG_DIR}/TextureAnimTest.cpp
  ${KM2_PKG_DIR}/TimelineFuzzTest.cpp
  ${KM2_PKG_DIR}/TimelineGoldenTest.cpp
  ${KM2_PKG_DIR}/TimelineMendTest.cpp
  ${KM2_PKG_DIR}/TimelineMovieTest.cpp
  ${KM2_PKG_DIR}/TimelineObjectTest.cpp
  ${KM2_PKG_DIR}/TimelineShape2Test.cpp
  ${KM2_PKG_DIR}/TimelineTestSupport.cpp
  ${KM2_PKG_DIR}/TimelineWindowTest.cpp
)
