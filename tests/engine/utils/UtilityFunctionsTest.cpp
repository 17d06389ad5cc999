/*
 * Tests stateless engine utilities: execute, formatString, getNextPowerOfTwo, deg2rad,
 * cleanMasterString, and the HAlign, VAlign and ScaleMode name classes. execute fits the arguments
 * it is given to the function's parameter count. formatString substitutes numbered placeholders
 * one index after another. getNextPowerOfTwo rounds up with a small tolerance and refuses results
 * above 2^30. Each test is independent and mostly table-driven.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/errors/AbstractClassError.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/ScaleMode.h"
#include "engine/utils/VAlign.h"
#include "engine/utils/cleanMasterString.h"
#include "engine/utils/deg2rad.h"
#include "engine/utils/execute.h"
#include "engine/utils/formatString.h"
#include "engine/utils/getNextPowerOfTwo.h"
#include "lang/Error.h"

namespace {

using lang::Value;
using namespace engine::utils;

// Missing arguments arrive as a default Value (null), extra ones are dropped, and a vector is
// spread into separate arguments.
TEST(Execute, FitsArgumentsToTheDeclaredParameters) {
    std::vector<Value> got;
    lang::Function two = [&](Value a, Value b) { got = {a, b}; };
    execute(two, 5);
    EXPECT_EQ(got, (std::vector<Value>{5, Value()}));
    execute(two, 5, 6, 7);
    EXPECT_EQ(got, (std::vector<Value>{5, 6}));
    execute(two, std::vector<Value>{"a"});
    EXPECT_EQ(got, (std::vector<Value>{"a", Value()}));

    // Padding also works with many parameters: nine declared, three given, six nulls.
    lang::Function nine = [&](Value a, Value b, Value c, Value d, Value e, Value f, Value g, Value h, Value i) {
        got = {a, b, c, d, e, f, g, h, i};
    };
    execute(nine, 1, 2, 3);
    EXPECT_EQ(got, (std::vector<Value>{1, 2, 3, Value(), Value(), Value(), Value(), Value(), Value()}));

    // A runtime method that takes fewer parameters than the caller passes (a dispose without
    // the recreate flag).
    int disposed = 0;
    lang::Function dispose = [&] { ++disposed; };
    // A zero-parameter function receives a surplus argument without error; it is simply not
    // passed.
    execute(dispose, false);
    EXPECT_EQ(disposed, 1);
}

TEST(Execute, NullFunctionDoesNothing) {
    // A default-constructed Function is a no-op in each calling form.
    EXPECT_NO_THROW(execute(lang::Function(), 1, 2));
    EXPECT_NO_THROW(execute(lang::Function()));
    EXPECT_NO_THROW(execute(lang::Function(), std::vector<Value>{1}));
}

TEST(FormatString, ReplacesNumberedPlaceholders) {
    struct Case {
        const char* format;
        std::vector<Value> args;
        const char* text;
    };
    // Placeholders are replaced in index order. Text inserted for {0} can therefore contain a {1}
    // that the next pass replaces, so {"{1}", "z"} yields "z". {10} is its own placeholder and is
    // not read as {1} followed by "0".
    const Case cases[] = {
        {"Touch {0}: globalX={1}, globalY={2}, phase={3}", {3, 10, 20, "began"},
         "Touch 3: globalX=10, globalY=20, phase=began"},
        {"{0}-{0}", {"x"}, "x-x"},                  // used twice, replaced twice
        {"{0} {1}", {"only"}, "only {1}"},          // no argument: stays
        {"{1}{0}", {"a", "b"}, "ba"},
        {"{0}", {"{1}", "z"}, "z"},                 // later passes see earlier replacements
        {"{0}", {Value()}, "null"},
        {"{0}|{1}", {0.1 + 0.2, true}, "0.30000000000000004|true"},
        {"{0}", {"$&$1$$"}, "$&$1$$"},              // texts go in literally
        {"{10}{1}", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"}, "ten1"},
        {"no placeholders", {1}, "no placeholders"},
    };
    // The span overload takes an argument list built at run time, and the variadic form at 571
    // takes literal arguments.
    for (const auto& c : cases) EXPECT_EQ(formatString(c.format, std::span<const Value>(c.args)), c.text) << c.format;
    EXPECT_EQ(formatString("[Event type=\"{0}\" bubbles={1}]", "touch", false), "[Event type=\"touch\" bubbles=false]");
    // With no arguments every placeholder stays as written.
    EXPECT_EQ(formatString("{0}"), "{0}");
}

TEST(GetNextPowerOfTwo, RoundsUpWithinTheTolerance) {
    struct Case {
        double number;
        std::int32_t result;
    };
    // A number is accepted as a power of two if it exceeds one by at most 1e-9, so 512.0000000001
    // gives 512 and 512.00001 gives 1024. Zero, negatives, minus infinity and NaN all give 1.
    const Case cases[] = {
        {1, 1},
        {2, 2},
        {3, 4},
        {512, 512},
        {512.0000000001, 512},  // within 1e-9
        {512.00001, 1024},
        {513, 1024},
        {0.5, 1},
        {0, 1},
        {-7, 1},
        {-std::numeric_limits<double>::infinity(), 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},  // like 0 or below
        {1073741823, 1073741824},
        {1073741824, 1073741824},  // 2^30, the largest result
        {1073741823.5, 1073741824},
    };
    for (const auto& c : cases) EXPECT_EQ(getNextPowerOfTwo(c.number), c.result) << c.number;
}

TEST(GetNextPowerOfTwo, NumbersAboveTwoToTheThirtyRaiseInsteadOfOverflowing) {
    // 1073741824.5 is more than the tolerance above 2^30, so its result would be 2^31, which does
    // not fit a 32-bit int; an ArgumentError is thrown instead.
    for (double n : {1073741825.0, 1073741824.5, 2147483647.0, 2147483648.0, 1e300,
                     std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(getNextPowerOfTwo(n), lang::ArgumentError) << n;
    }
}

TEST(Deg2Rad, UsesPiAsADouble) {
    EXPECT_EQ(deg2rad(180), 3.141592653589793);
    EXPECT_EQ(deg2rad(90), 3.141592653589793 / 2);
    EXPECT_EQ(deg2rad(-360), -2 * 3.141592653589793);
    // Exact equality depends on the order of operations: degrees / 180 first, then times pi, in
    // doubles.
    EXPECT_EQ(deg2rad(45), 45 / 180.0 * 3.141592653589793);  // divide first, then multiply
}

TEST(CleanMasterString, CopiesTheText) {
    std::string master = "<char id=\"65\" name=\"letterA\"/>";
    std::string name = cleanMasterString(master.substr(master.find("letterA"), 7));
    EXPECT_EQ(name, "letterA");
    EXPECT_EQ(cleanMasterString(""), "");
    // A null lang::String comes back as the text "null", while an empty one stays empty.
    EXPECT_EQ(cleanMasterString(lang::String()), "null");
}

TEST(NameClasses, ValidNamesAreExactlyTheConstants) {
    // isValid accepts the constants, C strings and std::string, and matches them exactly: case and
    // trailing spaces count.
    EXPECT_TRUE(HAlign::isValid(HAlign::LEFT));
    EXPECT_TRUE(HAlign::isValid("center"));
    EXPECT_TRUE(HAlign::isValid(std::string("right")));
    EXPECT_FALSE(HAlign::isValid("Left"));  // case-sensitive
    EXPECT_FALSE(HAlign::isValid("top"));
    EXPECT_FALSE(HAlign::isValid(""));
    EXPECT_TRUE(VAlign::isValid("center"));
    EXPECT_TRUE(VAlign::isValid(VAlign::TOP));
    EXPECT_TRUE(VAlign::isValid("bottom"));
    EXPECT_FALSE(VAlign::isValid("left"));
    EXPECT_TRUE(ScaleMode::isValid("none"));
    EXPECT_TRUE(ScaleMode::isValid("noBorder"));
    EXPECT_TRUE(ScaleMode::isValid("showAll"));
    EXPECT_FALSE(ScaleMode::isValid("noborder"));
    EXPECT_FALSE(ScaleMode::isValid("showAll "));
    EXPECT_EQ(std::string(HAlign::RIGHT), "right");
    EXPECT_EQ(std::string(VAlign::BOTTOM), "bottom");
    EXPECT_EQ(std::string(ScaleMode::NO_BORDER), "noBorder");
}

TEST(NameClasses, CannotBeConstructed) {
    // The name classes only hold constants, so constructing one throws.
    EXPECT_THROW(HAlign(), engine::errors::AbstractClassError);
    EXPECT_THROW(VAlign(), engine::errors::AbstractClassError);
    EXPECT_THROW(ScaleMode(), engine::errors::AbstractClassError);
}

}  // namespace
