target_sources(km2_engine PRIVATE
  ${KM2_PKG_DIR}/Color.cpp
  ${KM2_PKG_DIR}/HAlign.cpp
  ${KM2_PKG_DIR}/MatrixUtil.cpp
  ${KM2_PKG_DIR}/RectangleUtil.cpp
  ${KM2_PKG_DIR}/ScaleMode.cpp
  ${KM2_PKG_DIR}/SystemUtil.cpp
  ${KM2_PKG_DIR}/VAlign.cpp
  ${KM2_PKG_DIR}/VertexData.cpp
  ${KM2_PKG_DIR}/cleanMasterString.cpp
  ${KM2_PKG_DIR}/deg2rad.cpp
  ${KM2_PKG_DIR}/execute.cpp
  ${KM2_PKG_DIR}/formatString.cpp
  ${KM2_PKG_DIR}/getNextPowerOfTwo.cpp
)
