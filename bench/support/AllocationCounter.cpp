#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// The replacement lives in the same object file as AllocationCounter::count, so every program
// that asks for the count also links the counting operator new. The nothrow form is replaced as
// well: a library that allocates with it (the GL driver does) releases through the plain delete
// below, and under AddressSanitizer a sanitizer-made block freed here is reported as a mismatch.
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench::support {

long AllocationCounter::count() noexcept { return gAllocations.load(); }

bool AllocationCounter::active() {
    const long before = count();
    // Called as functions, not through a new-expression, which an optimising build may remove
    // along with its delete; the pointer is published so that the pair cannot be dropped either.
    void* probe = ::operator new(sizeof(int));
    benchmark::DoNotOptimize(probe);
    ::operator delete(probe);
    return count() != before;
}

void AllocationCounter::report(benchmark::State& state, long before) {
    const long made = count() - before;
    state.counters["allocs"] = active() ? benchmark::Counter(static_cast<double>(made),
                                                             benchmark::Counter::kAvgIterations)
                                        : benchmark::Counter(-1);
}

}  // namespace bench::support
