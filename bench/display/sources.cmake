add_executable(km2_bench_display ${KM2_PKG_DIR}/DisplayBench.cpp)
target_link_libraries(km2_bench_display PRIVATE km2_engine km2_bench_support benchmark::benchmark_main)
