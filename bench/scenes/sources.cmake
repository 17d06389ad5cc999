add_executable(km2_bench_scenes ${KM2_PKG_DIR}/SceneFrameBench.cpp)
target_link_libraries(km2_bench_scenes PRIVATE km2_bench_game km2_game km2_lvl km2_bench_support km2_bench_scene benchmark::benchmark_main)

add_executable(km2_bench_logo ${KM2_PKG_DIR}/LogoBench.cpp)
target_link_libraries(km2_bench_logo PRIVATE km2_bench_game km2_game benchmark::benchmark_main)
target_compile_definitions(km2_bench_logo PRIVATE KM2_LEVELSET_DIR="${PROJECT_BINARY_DIR}/levelset")
add_dependencies(km2_bench_logo km2_levelset)

add_executable(km2_bench_levelset ${KM2_PKG_DIR}/LevelSetBench.cpp)
target_link_libraries(km2_bench_levelset PRIVATE km2_bench_game km2_game km2_bench_support km2_bench_scene benchmark::benchmark_main)
target_compile_definitions(km2_bench_levelset PRIVATE KM2_LEVELSET_DIR="${PROJECT_BINARY_DIR}/levelset")
add_dependencies(km2_bench_levelset km2_levelset)

add_executable(km2_bench_first_frame ${KM2_PKG_DIR}/FirstFrameBench.cpp)
target_link_libraries(km2_bench_first_frame PRIVATE km2_bench_game km2_game benchmark::benchmark_main)
target_compile_definitions(km2_bench_first_frame PRIVATE KM2_LEVELSET_DIR="${PROJECT_BINARY_DIR}/levelset"
  KM2_GAME_EXECUTABLE="$<TARGET_FILE:kelpmoor2>")
add_dependencies(km2_bench_first_frame kelpmoor2 km2_levelset)
