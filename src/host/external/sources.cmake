target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/Date.cpp
  ${KM2_PKG_DIR}/ExtensionContext.cpp
  ${KM2_PKG_DIR}/NativeInterface.cpp
  ${KM2_PKG_DIR}/ScriptObject.cpp
)
