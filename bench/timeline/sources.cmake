add_executable(km2_bench_timeline ${KM2_PKG_DIR}/TimelineBench.cpp)
target_link_libraries(km2_bench_timeline PRIVATE km2_bench_game km2_game km2_lvl km2_bench_support benchmark::benchmark_main)
