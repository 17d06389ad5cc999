// Math.random: a seeded sequence repeats, an installed source is used and kept in range.

#include <gtest/gtest.h>

#include <vector>

#include "lang/Random.h"

namespace {

// Reseeding with the same seed restarts the same sequence, and every value lies in [0, 1). A
// different seed changes at least the first value.
TEST(Random, SeededSequencesRepeatAndStayInRange) {
    lang::seedRandom(7);
    std::vector<double> first;
    for (int i = 0; i < 1000; ++i) first.push_back(lang::random());
    lang::seedRandom(7);
    for (int i = 0; i < 1000; ++i) {
        const double v = lang::random();
        ASSERT_EQ(v, first[static_cast<std::size_t>(i)]);
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
    }
    lang::seedRandom(8);
    EXPECT_NE(lang::random(), first[0]);
}

TEST(Random, AnInstalledSourceIsFoldedIntoTheRange) {
    // Static, so the captureless lambda below can reach it; each call takes and removes the front
    // value.
    static std::vector<double> values;
    values = {0.25, 1.0, 2.5, -0.25};
    lang::setRandomSource([] {
        const double v = values.front();
        values.erase(values.begin());
        return v;
    });
    // Each value is folded to itself minus its floor, so 1.0 gives 0, 2.5 gives 0.5 and -0.25
    // gives 0.75. Installing a null source restores the built-in generator.
    EXPECT_EQ(lang::random(), 0.25);
    EXPECT_EQ(lang::random(), 0.0);
    EXPECT_EQ(lang::random(), 0.5);
    EXPECT_EQ(lang::random(), 0.75);
    lang::setRandomSource(nullptr);
    EXPECT_LT(lang::random(), 1.0);
}

}  // namespace
