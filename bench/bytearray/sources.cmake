add_executable(km2_bench_bytearray ${KM2_PKG_DIR}/ByteArrayBench.cpp)
target_link_libraries(km2_bench_bytearray PRIVATE km2_host benchmark::benchmark_main)
