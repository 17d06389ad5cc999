#pragma once
// Counts the heap allocations made through the global operator new, which AllocationCounter.cpp
// replaces for the whole program that links it. Benchmarks of per-frame paths report the count per
// iteration as the counter "allocs", which must stay 0 on those paths.

#include <benchmark/benchmark.h>

namespace bench::support {

class AllocationCounter {
public:
    // Allocations through operator new since the program started.
    static long count() noexcept;
    // Whether the counting operator new is the one in use (otherwise a count means nothing).
    static bool active();
    // Sets the counter "allocs" of `state` to the allocations since `before` per iteration, or to -1
    // when the counting is not active.
    static void report(benchmark::State& state, long before);
};

}  // namespace bench::support
