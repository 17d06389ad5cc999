target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/BlendModeTest.cpp
  ${KM2_PKG_DIR}/RenderSupportTest.cpp
  ${KM2_PKG_DIR}/VertexDataTest.cpp
)
