target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/Device.cpp
  ${KM2_PKG_DIR}/LocalGameService.cpp
  ${KM2_PKG_DIR}/LocalKeyValueStore.cpp
  ${KM2_PKG_DIR}/ObjectClass.cpp
  ${KM2_PKG_DIR}/Platform.cpp
  ${KM2_PKG_DIR}/StorageFile.cpp
  ${KM2_PKG_DIR}/ViewController.cpp
  ${KM2_PKG_DIR}/systemLog.cpp
)
