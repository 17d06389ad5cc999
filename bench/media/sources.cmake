add_executable(km2_bench_media ${KM2_PKG_DIR}/MediaBench.cpp)
# The test sounds are made with the tests' encoder; libmpg123 alone is the baseline.
pkg_check_modules(BENCH_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(km2_bench_media PRIVATE km2_host km2_testsupport PkgConfig::BENCH_MPG123 benchmark::benchmark_main)
