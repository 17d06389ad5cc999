add_executable(km2_bench_events ${KM2_PKG_DIR}/EventsBench.cpp)
target_link_libraries(km2_bench_events PRIVATE km2_engine km2_bench_support benchmark::benchmark_main)
