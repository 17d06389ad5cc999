add_executable(km2_bench_assets ${KM2_PKG_DIR}/AssetsBench.cpp ${CMAKE_SOURCE_DIR}/tests/support/LevelSamples.cpp)
target_include_directories(km2_bench_assets PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(km2_bench_assets PRIVATE km2_game km2_lvl benchmark::benchmark_main)
