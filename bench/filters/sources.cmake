add_executable(km2_bench_filters ${KM2_PKG_DIR}/FilterBench.cpp)
target_link_libraries(km2_bench_filters PRIVATE km2_engine km2_bench_support benchmark::benchmark_main)
