add_executable(km2_bench_heap ${KM2_PKG_DIR}/HeapBench.cpp)
target_link_libraries(km2_bench_heap PRIVATE km2_engine benchmark::benchmark_main)
