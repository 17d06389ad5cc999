add_executable(km2_bench_filters ${KM2_PKG_DIR}/FilterBench.cpp)
target_link_libraries(km2_bench_filters PRIVATE km2_engine km2_bench_support km2_bench_scene benchmark::benchmark_main)
