target_sources(km2_tests_lang PRIVATE
  ${KM2_PKG_DIR}/ObjectErrorTest.cpp
  ${KM2_PKG_DIR}/PropertiesTest.cpp
)
