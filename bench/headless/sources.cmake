add_executable(km2_bench_headless ${KM2_PKG_DIR}/HeadlessBench.cpp)
target_link_libraries(km2_bench_headless PRIVATE km2_engine benchmark::benchmark_main)
