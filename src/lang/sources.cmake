target_sources(km2_lang PRIVATE
  ${KM2_PKG_DIR}/Error.cpp
  ${KM2_PKG_DIR}/Function.cpp
  ${KM2_PKG_DIR}/Number.cpp
  ${KM2_PKG_DIR}/Random.cpp
  ${KM2_PKG_DIR}/Value.cpp
  ${KM2_PKG_DIR}/resetForTests.cpp
)
