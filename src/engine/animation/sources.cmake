target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/DelayedCall.cpp
  ${KM2_PKG_DIR}/Juggler.cpp
  ${KM2_PKG_DIR}/Transitions.cpp
  ${KM2_PKG_DIR}/Tween.cpp
  ${KM2_PKG_DIR}/TweenBase.cpp
  ${KM2_PKG_DIR}/TweenFunction.cpp
  ${KM2_PKG_DIR}/TweenSound.cpp
  ${KM2_PKG_DIR}/invokeCallback.cpp
)
