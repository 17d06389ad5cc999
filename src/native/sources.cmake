target_sources(km2_extension PRIVATE
  ${KM2_PKG_DIR}/GC_TypeConversion.cpp
  ${KM2_PKG_DIR}/GameCenterExtension.cpp
  ${KM2_PKG_DIR}/GameCenterHandler.cpp
  ${KM2_PKG_DIR}/HookViewController.cpp
)
