target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/CapturedFrame.cpp
  ${KM2_PKG_DIR}/CapturingGlPlatform.cpp
  ${KM2_PKG_DIR}/HeadlessRuntime.cpp
  ${KM2_PKG_DIR}/RecordingCursorHost.cpp
)
