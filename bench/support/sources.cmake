# Shared pieces of the benchmarks: the allocation-counting operator new and the raw-GL quad
# baseline the GPU and engine benchmarks compare against.
add_library(km2_bench_support STATIC
  ${KM2_PKG_DIR}/AllocationCounter.cpp
)
target_include_directories(km2_bench_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(km2_bench_support PUBLIC benchmark::benchmark)
