target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/EnterFrameEvent.cpp
  ${KM2_PKG_DIR}/Event.cpp
  ${KM2_PKG_DIR}/EventDispatcher.cpp
  ${KM2_PKG_DIR}/KeyboardEvent.cpp
  ${KM2_PKG_DIR}/ResizeEvent.cpp
  ${KM2_PKG_DIR}/Touch.cpp
  ${KM2_PKG_DIR}/TouchEvent.cpp
  ${KM2_PKG_DIR}/TouchMarker.cpp
  ${KM2_PKG_DIR}/TouchPhase.cpp
  ${KM2_PKG_DIR}/TouchProcessor.cpp
)
