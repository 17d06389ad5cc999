add_executable(km2_bench_gpu ${KM2_PKG_DIR}/GpuBench.cpp)
target_link_libraries(km2_bench_gpu PRIVATE km2_engine km2_bench_rawgl benchmark::benchmark_main)
