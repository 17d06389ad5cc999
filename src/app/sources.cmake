target_sources(km2_app PRIVATE
  ${KM2_PKG_DIR}/Application.cpp
  ${KM2_PKG_DIR}/CommandLine.cpp
  ${KM2_PKG_DIR}/GameStart.cpp
)
# The platform services a run uses unless --services says otherwise: local or none.
set(KM2_PLATFORM_SERVICES "local" CACHE STRING "Default platform services of kelpmoor2 (local or none)")
set_property(CACHE KM2_PLATFORM_SERVICES PROPERTY STRINGS local none)
if(NOT KM2_PLATFORM_SERVICES MATCHES "^(local|none)$")
  message(FATAL_ERROR "KM2_PLATFORM_SERVICES must be local or none, not '${KM2_PLATFORM_SERVICES}'")
endif()
set_property(SOURCE ${KM2_PKG_DIR}/CommandLine.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS KM2_DEFAULT_PLATFORM_SERVICES="${KM2_PLATFORM_SERVICES}")
