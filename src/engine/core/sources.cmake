target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/Engine.cpp
  ${KM2_PKG_DIR}/EngineContext.cpp
  ${KM2_PKG_DIR}/GameHooks.cpp
  ${KM2_PKG_DIR}/RenderSupport.cpp
  ${KM2_PKG_DIR}/StatsDisplay.cpp
)
