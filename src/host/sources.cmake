target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/HeadlessRuntime.cpp
  ${KM2_PKG_DIR}/Runtime.cpp
  ${KM2_PKG_DIR}/trace.cpp
)
# The real-time back end (window, GL context, input) lives with its helpers in sdl/.
target_sources(km2_host PRIVATE ${KM2_PKG_DIR}/SdlRuntime.cpp)
