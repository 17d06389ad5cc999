target_sources(km2_tests_extension PRIVATE
  ${KM2_PKG_DIR}/GC_TypeConversionTest.cpp
  ${KM2_PKG_DIR}/GameCenterHandlerTest.cpp
  ${KM2_PKG_DIR}/HookViewControllerTest.cpp
)
