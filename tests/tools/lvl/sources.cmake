target_sources(km2_tests_tools PRIVATE
  ${KM2_PKG_DIR}/LevelFormatTest.cpp
  ${KM2_PKG_DIR}/LevelWriterTest.cpp
  ${KM2_PKG_DIR}/TimelineWriterTest.cpp
)
