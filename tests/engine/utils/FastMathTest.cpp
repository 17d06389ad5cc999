/*
 * Pins each FastMath function to exact expected doubles, so any change in a formula or its order
 * of steps fails a test. Sine, cosine and atan2 are checked at chosen angles. Square root and
 * inverse square root go through four scratch bytes of a 4096-byte Memory heap, at address 0 or at
 * a given address. The branch-free rint, min, max, abs, sign and isNaN are checked on zero,
 * negatives, NaN and infinities.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/utils/FastMath.h"
#include "engine/utils/memory/Memory.h"
#include "lang/Error.h"

namespace {

using engine::utils::FastMath;
using engine::utils::memory::Memory;

// Positive infinity, used in the min and max cases where it meets a 0 factor in the blend.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Expected values evaluated independently from the formulas (float32 steps through explicit
// single-precision packing); they must match bit for bit.
struct Case {
    double in;
    double out;
};

TEST(FastMath, SineAndCosineMatchTheFormulasExactly) {
    const Case sines[] = {
        {0.0, 0.0},
        {1.0, 0.8421677211675824},
        {1.57079632, 0.9999999895868145},
        {-1.57079632, -0.9999999895868145},
        {10.0, -0.840468124760438},  // wrapped only once
        {-10.0, 0.840468124760438},
        {3.0, 0.14008938413795097},
        {-2.5, -0.5988864321260712},
        {0.3, 0.29461730380571677},
        {3.14159265, -1.1280605729228323e-08},
        {3.1415927, -2.8189819999735734e-08},
        {100.0, -2665578.477749936},
    };
    // 100.0, wrapped only once like 10.0, comes out near -2.67 million.
    for (const Case& c : sines) EXPECT_EQ(FastMath::sin(c.in), c.out) << "sin " << c.in;
    const Case cosines[] = {
        {0.0, 0.9999999895868145},  {1.0, 0.5404837263524492},   {-1.0, 0.5404837275626211},
        {2.0, -0.4157479009890664}, {3.14159265, -0.9999999895868141}, {-3.0, -0.9900613015577009},
        {4.0, -0.6542334791105896}, {0.5, 0.8781913855506219},
    };
    // cos(1) and cos(-1) differ in their last digits, so the results are not mirrored exactly.
    for (const Case& c : cosines) EXPECT_EQ(FastMath::cos(c.in), c.out) << "cos " << c.in;
    // The 0/1 factors turn -0 into +0.
    EXPECT_FALSE(std::signbit(FastMath::sin(-0.0)));
    // NaN comes back as NaN.
    EXPECT_TRUE(std::isnan(FastMath::sin(NAN)));
}

TEST(FastMath, Atan2MatchesTheFormulaExactly) {
    struct Atan2Case {
        double y, x, out;
    };
    const Atan2Case cases[] = {
        {1, 0, 1.5707981634000001},   {0, -1, 3.1415944902},         {1, 1, 0.7853981634000001},
        {-1, -1, -2.3561944902},      {0, 1, -1.836599999860411e-06}, {3, -4, 2.493877872124198},
        {-2, 5, -0.3850897085895044}, {0, 0, 1.5707981634000001},     {0.5, -0.25, 2.0404389346444445},
    };
    // atan2(0, 0) gives the same value as atan2(1, 0), and atan2(0, 1) gives a small negative
    // number rather than 0.
    for (const Atan2Case& c : cases) EXPECT_EQ(FastMath::atan2(c.y, c.x), c.out) << c.y << ", " << c.x;
}

class FastMathHeap : public ::testing::Test {
protected:
    // A 4096-byte heap: the four-byte scratch value fits at addresses 0 to 4092, as the range
    // checks below show.
    void SetUp() override { Memory heap(4096); }
};

TEST_F(FastMathHeap, SquareRootsGoThroughTheScratchBytes) {
    const Case roots[] = {
        {4.0, 1.9966142991695641},  {1.0, 0.9983071495847821},      {2.0, 1.4138600773966667},
        {0.01, 0.09982521387831028}, {1e6, 998.3045875017968},       {12345.678, 111.01945687673376},
        {1e-30, 9.997637224937873e-16},
    };
    // Each sqrt value equals its input times the matching rsqrt value, for example 4 ×
    // 0.49915357479239103 = 1.9966142991695641.
    for (const Case& c : roots) EXPECT_EQ(FastMath::sqrt(c.in), c.out) << "sqrt " << c.in;
    const Case inverse[] = {
        {4.0, 0.49915357479239103}, {1.0, 0.9983071495847821},     {2.0, 0.7069300386983334},
        {0.01, 9.982521387831028},  {1e6, 0.0009983045875017968}, {12345.678, 0.008992576744406728},
    };
    for (const Case& c : inverse) EXPECT_EQ(FastMath::rsqrt(c.in), c.out) << "rsqrt " << c.in;
    // The estimate for 4.0f (0x5F3759DF - (0x40800000 >> 1)) is left at address 0.
    FastMath::rsqrt(4.0);
    EXPECT_EQ(Memory::li32(0), 0x3EF759DF);

    // Zero gives 0 from both functions, and a negative input or NaN gives NaN.
    EXPECT_EQ(FastMath::sqrt(0), 0.0);
    EXPECT_EQ(FastMath::rsqrt(0), 0.0);
    EXPECT_TRUE(std::isnan(FastMath::rsqrt(-1)));
    EXPECT_TRUE(std::isnan(FastMath::sqrt(-1e-300)));
    EXPECT_TRUE(std::isnan(FastMath::sqrt(NAN)));

    // Another scratch address gives the same result and leaves address 0 alone.
    Memory::si32(12345, 0);
    // Address 0 holds the marker 12345 from the line above. The two-argument forms write only at
    // the address they are given, so the marker survives.
    EXPECT_EQ(FastMath::sqrt2(2.0, 512), 1.4138600773966667);
    EXPECT_EQ(FastMath::rsqrt2(4.0, 4092), 0.49915357479239103);
    EXPECT_EQ(Memory::li32(0), 12345);
    // 4093 leaves fewer than four bytes before 4096, and -4 lies before the heap, so both throw
    // RangeError.
    EXPECT_THROW(FastMath::sqrt2(2.0, 4093), lang::RangeError);
    EXPECT_THROW(FastMath::rsqrt2(2.0, -4), lang::RangeError);
}

TEST(FastMath, BranchFreeHelpers) {
    // rint rounds halves away from zero, -2.5 to -3 and 2.5 to 3, and turns NaN into 0.
    EXPECT_EQ(FastMath::rint(-2.5), -3);
    EXPECT_EQ(FastMath::rint(2.5), 3);
    EXPECT_EQ(FastMath::rint(2.4), 2);
    EXPECT_EQ(FastMath::rint(-0.5), -1);
    EXPECT_EQ(FastMath::rint(-0.4), 0);
    EXPECT_EQ(FastMath::rint(NAN), 0);
    EXPECT_EQ(FastMath::rint(4294967296.0 + 7.2), 7);  // wraps like the 32-bit conversion

    EXPECT_EQ(FastMath::max(1, 2), 2);
    EXPECT_EQ(FastMath::min(2, 1), 1);
    EXPECT_EQ(FastMath::max(3, -1), 3);
    EXPECT_TRUE(std::isnan(FastMath::max(-kInf, 1)));  // 0 * infinity in the blend
    EXPECT_TRUE(std::isnan(FastMath::min(kInf, 1)));
    EXPECT_EQ(FastMath::max(kInf, 1), kInf);
    EXPECT_TRUE(std::isnan(FastMath::min(NAN, 1)));

    EXPECT_EQ(FastMath::abs(-3), 3);
    EXPECT_EQ(FastMath::abs(2.5), 2.5);
    // sign treats 0 and NaN as positive, giving 1.
    EXPECT_EQ(FastMath::sign(0), 1);
    EXPECT_EQ(FastMath::sign(NAN), 1);
    EXPECT_EQ(FastMath::sign(-0.1), -1);
    EXPECT_TRUE(FastMath::isNaN(NAN));
    // isNaN is false for infinity.
    EXPECT_FALSE(FastMath::isNaN(kInf));
}

}  // namespace
