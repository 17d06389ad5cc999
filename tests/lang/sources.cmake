target_sources(km2_tests_lang PRIVATE
  ${KM2_PKG_DIR}/FunctionTest.cpp
  ${KM2_PKG_DIR}/NumberTest.cpp
  ${KM2_PKG_DIR}/ObjectErrorTest.cpp
  ${KM2_PKG_DIR}/RandomTest.cpp
  ${KM2_PKG_DIR}/PropertiesTest.cpp
  ${KM2_PKG_DIR}/ValueTest.cpp
)
