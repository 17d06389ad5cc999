target_sources(km2_host PRIVATE
  ${KM2_PKG_DIR}/CaptureSink.cpp
  ${KM2_PKG_DIR}/Mixer.cpp
  ${KM2_PKG_DIR}/Mp3Decoder.cpp
  ${KM2_PKG_DIR}/Sound.cpp
  ${KM2_PKG_DIR}/SoundChannel.cpp
  ${KM2_PKG_DIR}/SoundMixer.cpp
  ${KM2_PKG_DIR}/SoundTransform.cpp
)
# MP3 decoding; only the host sees the decoder.
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(km2_host PRIVATE PkgConfig::MPG123)
