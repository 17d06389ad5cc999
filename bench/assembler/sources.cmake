add_executable(km2_bench_assembler ${KM2_PKG_DIR}/AssemblerBench.cpp)
target_link_libraries(km2_bench_assembler PRIVATE km2_engine benchmark::benchmark_main)
