add_executable(km2_bench_display ${KM2_PKG_DIR}/DisplayBench.cpp)
target_link_libraries(km2_bench_display PRIVATE km2_engine benchmark::benchmark_main)
