// The allocation counter that the benchmarks report with: it must know it is counting, and count.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

namespace {

using bench::support::AllocationCounter;

TEST(AllocationCounter, KnowsItIsActiveAndCountsEachAllocation) {
    EXPECT_TRUE(AllocationCounter::active());
    const long before = AllocationCounter::count();
    int* one = new int(1);
    double* two = new double(2);
    benchmark::DoNotOptimize(one);
    benchmark::DoNotOptimize(two);
    delete one;
    delete two;
    EXPECT_EQ(AllocationCounter::count() - before, 2);
}

}  // namespace
