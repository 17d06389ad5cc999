/*
 * Checks the named easing curves that Transitions hands out, each a function from a ratio to a
 * number. Every built-in name must exist and meet 0 and 1 at its ends, and sample points per
 * family must match their closed forms. The elastic curves are compared with their exact formula
 * across the cycle, and the back curves with their overshoot. The later tests check that lookup is
 * by exact name, that a registered curve replaces or adds an entry a Tween then uses, that reset
 * restores the built-ins, and that Transitions itself cannot be instantiated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AnimationFixtures.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/errors/AbstractClassError.h"

namespace {

using engine::animation::Transitions;
using engine::animation::Tween;

// Looks the curve up again on every call, so a curve registered or reset in between is seen at
// once.
double ease(const char* name, double ratio) { return Transitions::getTransition(name)(ratio).toNumber(); }

// The seventeen names the tests expect to be registered without any call to registerTransition.
const char* const kAllNames[] = {
    "linear",        "easeIn",          "easeOut",          "easeInOut",        "easeOutIn",
    "easeInBack",    "easeOutBack",     "easeInOutBack",    "easeOutInBack",    "easeInElastic",
    "easeOutElastic", "easeInOutElastic", "easeOutInElastic", "easeInBounce",   "easeOutBounce",
    "easeInOutBounce", "easeOutInBounce",
};

using TransitionsTest = animtest::AnimationTest;

TEST_F(TransitionsTest, EveryBuiltInStartsAtZeroAndEndsAtOne) {
    for (const char* name : kAllNames) {
        SCOPED_TRACE(name);
        // ASSERT ends the test at the first missing name, since the ease calls below would go
        // through a null curve.
        ASSERT_FALSE(Transitions::getTransition(name).isNull());
        EXPECT_NEAR(ease(name, 0.0), 0.0, 1e-12);
        EXPECT_NEAR(ease(name, 1.0), 1.0, 1e-12);
    }
    // The elastic curves return the ends exactly, without their sine.
    EXPECT_EQ(ease("easeInElastic", 0.0), 0.0);
    EXPECT_EQ(ease("easeInElastic", 1.0), 1.0);
    EXPECT_EQ(ease("easeOutElastic", 0.0), 0.0);
    EXPECT_EQ(ease("easeOutElastic", 1.0), 1.0);
}

TEST_F(TransitionsTest, CurveValuesPerFamily) {
    struct Case {
        const char* name;
        double ratio;
        double expected;
    };
    // Worked values: easeIn is the cube, 0.5³ = 0.125, and easeOut mirrors it, 1 − 0.5³ = 0.875.
    // The in-out forms run one curve on each half at half scale: easeInOut(0.25) = 0.5·easeIn(0.5)
    // = 0.0625 and easeOutIn(0.25) = 0.5·easeOut(0.5) = 0.4375. easeOutBounce is piecewise
    // parabolas with 7.5625 = 2.75². At 0.5 it is 7.5625·(0.5 − 1.5/2.75)² + 0.75 = 0.765625, and
    // easeInBounce(0.5) is 1 minus that.
    const Case cases[] = {
        {"linear", 0.3, 0.3},
        {"easeIn", 0.5, 0.125},
        {"easeOut", 0.5, 0.875},
        {"easeInOut", 0.25, 0.0625},
        {"easeInOut", 0.5, 0.5},
        {"easeOutIn", 0.25, 0.4375},
        {"easeOutIn", 0.75, 0.5625},
        {"easeInBack", 0.5, 0.25 * (2.70158 * 0.5 - 1.70158)},
        {"easeOutBack", 0.5, 0.25 * (2.70158 * -0.5 + 1.70158) + 1.0},
        {"easeInOutBack", 0.25, 0.5 * 0.25 * (2.70158 * 0.5 - 1.70158)},
        {"easeOutBounce", 0.2, 7.5625 * 0.2 * 0.2},
        {"easeOutBounce", 0.5, 0.765625},
        {"easeOutBounce", 0.8, 7.5625 * (0.8 - 0.8181818181818182) * (0.8 - 0.8181818181818182) + 0.9375},
        {"easeOutBounce", 0.95, 7.5625 * (0.95 - 0.9545454545454546) * (0.95 - 0.9545454545454546) + 0.984375},
        {"easeInBounce", 0.5, 1.0 - 0.765625},
        {"easeOutInBounce", 0.25, 0.5 * 0.765625},
        {"easeInOutBounce", 0.75, 0.5 * 0.765625 + 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.ratio));
        // The 1e-12 tolerance demands the exact formula, which is why no elastic point appears in
        // this table.
        EXPECT_NEAR(ease(c.name, c.ratio), c.expected, 1e-12);
    }
}

// The fast sine is only good to about 0.001; the elastic arguments reach beyond ±20, so without
// whole-turn wrapping the result would stop being a sine at all.
TEST_F(TransitionsTest, ElasticCurvesFollowTheirExactFormulaOverTheWholeCycle) {
    // The sine error is multiplied by the curve's envelope, so the allowed error scales with it.
    // At r = 0.5 the in envelope is 2⁻⁵, giving a tolerance of 0.0012/32.
    const double twoPi = 6.283185307179586;
    for (int k = 1; k < 1000; ++k) {
        const double r = k / 1000.0;
        const double i = r - 1.0;
        const double exactIn = -(std::pow(2.0, 10.0 * i) * std::sin(((i - 0.075) * twoPi) / 0.3));
        const double exactOut = std::pow(2.0, -10.0 * r) * std::sin(((r - 0.075) * twoPi) / 0.3) + 1.0;
        ASSERT_NEAR(ease("easeInElastic", r), exactIn, 0.0012 * std::pow(2.0, 10.0 * i)) << r;
        ASSERT_NEAR(ease("easeOutElastic", r), exactOut, 0.0012 * std::pow(2.0, -10.0 * r)) << r;
    }
    EXPECT_NEAR(ease("easeOutElastic", 0.999), 1.0, 0.001);
    // The combined elastic forms reuse the in curve at half scale, so they agree with it to
    // rounding.
    EXPECT_NEAR(ease("easeInOutElastic", 0.25), 0.5 * ease("easeInElastic", 0.5), 1e-15);
    EXPECT_NEAR(ease("easeOutInElastic", 0.75), 0.5 * ease("easeInElastic", 0.5) + 0.5, 1e-15);
}

TEST_F(TransitionsTest, BackCurvesLeaveTheUnitRange) {
    // Starting at 1 and 0 makes any dip below 0 or rise above 1 show up. With s = 1.70158 each
    // curve overshoots by about a tenth.
    double minIn = 1.0, maxOut = 0.0;
    for (int k = 0; k <= 1000; ++k) {
        minIn = std::min(minIn, ease("easeInBack", k / 1000.0));
        maxOut = std::max(maxOut, ease("easeOutBack", k / 1000.0));
    }
    EXPECT_NEAR(minIn, -0.1, 0.001);
    EXPECT_NEAR(maxOut, 1.1, 0.001);
}

TEST_F(TransitionsTest, RegistryLookupAndReplacement) {
    EXPECT_TRUE(Transitions::getTransition("EaseIn").isNull());  // case-sensitive
    EXPECT_TRUE(Transitions::getTransition("nope").isNull());

    // Replacing "linear" makes every later lookup of that name double the ratio.
    Transitions::registerTransition("linear", lang::Function([](double r) { return r * 2.0; }));
    Transitions::registerTransition("half", lang::Function([](double r) { return r / 2.0; }));
    const auto target = lang::make<animtest::Target>();
    const auto tween = lang::make<Tween>(target, 1.0);
    tween->animate("x", 10.0);
    // A quarter of the second gives ratio 0.25, doubled to 0.5, which is half of the way to 10.
    tween->advanceTime(0.25);
    EXPECT_DOUBLE_EQ(target->mX, 5.0);  // the replaced "linear"
    EXPECT_DOUBLE_EQ(ease("half", 0.5), 0.25);

    // Reset brings back the built-in "linear" and drops names added by registration.
    Transitions::reset();
    EXPECT_DOUBLE_EQ(ease("linear", 0.25), 0.25);
    EXPECT_TRUE(Transitions::getTransition("half").isNull());
}

TEST_F(TransitionsTest, CannotBeConstructed) {
    try {
        // The constructor must throw; FAIL is reached only if it returns.
        Transitions t;
        FAIL() << "constructed";
    } catch (const engine::errors::AbstractClassError& e) {
        EXPECT_EQ(e.message(), "Cannot instantiate abstract class");
    }
}

}  // namespace
