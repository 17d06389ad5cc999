target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/ErrorEvent.cpp
  ${KM2_PKG_DIR}/Event.cpp
  ${KM2_PKG_DIR}/EventDispatcher.cpp
  ${KM2_PKG_DIR}/IOErrorEvent.cpp
  ${KM2_PKG_DIR}/KeyboardEvent.cpp
  ${KM2_PKG_DIR}/MouseEvent.cpp
  ${KM2_PKG_DIR}/SampleDataEvent.cpp
  ${KM2_PKG_DIR}/StatusEvent.cpp
  ${KM2_PKG_DIR}/TouchEvent.cpp
)
