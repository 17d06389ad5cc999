add_executable(km2_bench_engine ${KM2_PKG_DIR}/EngineBench.cpp)
target_link_libraries(km2_bench_engine PRIVATE km2_engine km2_bench_support km2_bench_rawgl benchmark::benchmark_main)
