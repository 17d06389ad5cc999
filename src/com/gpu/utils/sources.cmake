target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/AgalTokenizer.cpp
  ${KM2_PKG_DIR}/MiniAssembler.cpp
)
