add_executable(km2_bench_text ${KM2_PKG_DIR}/TextBench.cpp)
target_link_libraries(km2_bench_text PRIVATE km2_engine km2_bench_support benchmark::benchmark_main)
