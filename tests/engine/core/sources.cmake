target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/EngineContextTest.cpp
  ${KM2_PKG_DIR}/EngineFrameTest.cpp
  ${KM2_PKG_DIR}/EngineGoldenTest.cpp
  ${KM2_PKG_DIR}/EngineWindowTest.cpp
  ${KM2_PKG_DIR}/RenderSupportTest.cpp
  ${KM2_PKG_DIR}/StatsDisplayTest.cpp
)
