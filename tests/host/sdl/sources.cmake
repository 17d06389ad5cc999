target_sources(km2_tests_host PRIVATE
  ${KM2_PKG_DIR}/KeyMapTest.cpp
)
# The smoke test opens a window: it runs in the binary whose processes may hold a GL driver.
target_sources(km2_tests_app PRIVATE
  ${KM2_PKG_DIR}/SdlRuntimeTest.cpp
)
