add_executable(km2_bench_levelgen ${KM2_PKG_DIR}/LevelgenBench.cpp)
target_link_libraries(km2_bench_levelgen PRIVATE km2_levelgen_lib benchmark::benchmark_main)
