# Shared pieces of the benchmarks.
# The allocation-counting operator new: a program that links this replaces operator new for itself.
add_library(km2_bench_support STATIC
  ${KM2_PKG_DIR}/AllocationCounter.cpp
)
target_include_directories(km2_bench_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(km2_bench_support PUBLIC benchmark::benchmark)
# The raw-GL quad baseline the GPU and engine benchmarks compare against; kept apart so that
# linking it does not bring the counting operator new along.
add_library(km2_bench_rawgl STATIC
  ${KM2_PKG_DIR}/RawGlQuads.cpp
)
target_include_directories(km2_bench_rawgl PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(km2_bench_rawgl PUBLIC km2_host)
