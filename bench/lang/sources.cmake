add_executable(km2_bench_lang ${KM2_PKG_DIR}/LangBench.cpp)
target_link_libraries(km2_bench_lang PRIVATE km2_lang benchmark::benchmark_main)
