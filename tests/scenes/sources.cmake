target_sources(km2_tests_game PRIVATE
  ${KM2_PKG_DIR}/BudoarTest.cpp
  ${KM2_PKG_DIR}/PlaninaTest.cpp
  ${KM2_PKG_DIR}/IntroTest.cpp
  ${KM2_PKG_DIR}/KanalizaceTest.cpp
  ${KM2_PKG_DIR}/KompotarnaTest.cpp
  ${KM2_PKG_DIR}/LogoTest.cpp
  ${KM2_PKG_DIR}/PoklopTest.cpp
  ${KM2_PKG_DIR}/LesTest.cpp
  ${KM2_PKG_DIR}/NoraTest.cpp
  ${KM2_PKG_DIR}/SceneCameraTest.cpp
  ${KM2_PKG_DIR}/MajakTest.cpp
  ${KM2_PKG_DIR}/SceneFrameTest.cpp
  ${KM2_PKG_DIR}/SceneLifeTest.cpp
  ${KM2_PKG_DIR}/SnekounTest.cpp
  ${KM2_PKG_DIR}/SopouchTest.cpp
  ${KM2_PKG_DIR}/StrojovnaTest.cpp
)
