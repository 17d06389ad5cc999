# The assembler belongs to the engine layer.
target_sources(km2_tests_engine PRIVATE
  ${KM2_PKG_DIR}/AgalTokenizerTest.cpp
  ${KM2_PKG_DIR}/MiniAssemblerTest.cpp
)
