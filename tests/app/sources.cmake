target_sources(km2_tests_app PRIVATE
  ${KM2_PKG_DIR}/ApplicationTest.cpp
  ${KM2_PKG_DIR}/CommandLineTest.cpp
  ${KM2_PKG_DIR}/GameStartTest.cpp
)
