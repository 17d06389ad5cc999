add_executable(km2_bench_shell ${KM2_PKG_DIR}/ShellBench.cpp)
target_link_libraries(km2_bench_shell PRIVATE km2_bench_game km2_game km2_lvl benchmark::benchmark_main)
