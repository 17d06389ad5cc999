add_executable(km2_bench_scenes ${KM2_PKG_DIR}/SceneFrameBench.cpp)
target_link_libraries(km2_bench_scenes PRIVATE km2_game km2_lvl km2_bench_support km2_bench_scene benchmark::benchmark_main)
