/*
 * Checks the number helpers against the script language's own rules: text for doubles, integers
 * and bools, and fixed-point text rounded on the exact binary value. It also covers 32-bit
 * wrapping conversions and string-to-number parsing. Each test runs a table of cases through one
 * helper and names the failing case in its failure message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lang/Error.h"
#include "lang/Number.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TextCase {
    double value;
    const char* text;
};

// Doubles print with the shortest digits that round-trip. Exponent form is used from 1e21 up and
// below 1e-6, so 1e20 prints all 21 digits while 1.2345e-6 still prints as a decimal and 1e-7 does
// not. Both zeros print as 0, and NaN and the infinities print as words.
TEST(NumberText, MatchesTheLanguagesNumberToString) {
    const TextCase cases[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"},
        {1e-7, "1e-7"},
        {123e-20, "1.23e-18"},
        {-0.0, "0"},
        {0.0, "0"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
        {5e-324, "5e-324"},
        {9007199254740992.0, "9007199254740992"},
        {100, "100"},
        {0.000001, "0.000001"},
        {1.5e300, "1.5e+300"},
        {999999999999999900000.0, "999999999999999900000"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-1.5, "-1.5"},
        {-1e-7, "-1e-7"},
        {123.456, "123.456"},
        {0.5, "0.5"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-2147483648.0, "-2147483648"},
        {4294967295.0, "4294967295"},
        {1e20, "100000000000000000000"},
        {1.2345e-6, "0.0000012345"},
    };
    // The expected text is streamed after a failure so the failing row can be found.
    for (const auto& c : cases) EXPECT_EQ(lang::str(c.value), c.text) << "for " << c.text;
}

TEST(NumberText, IntegerAndBoolOverloads) {
    EXPECT_EQ(lang::str(std::int32_t{-2147483647 - 1}), "-2147483648");
    EXPECT_EQ(lang::str(std::uint32_t{4294967295u}), "4294967295");
    EXPECT_EQ(lang::str(true), "true");
    EXPECT_EQ(lang::str(false), "false");
    EXPECT_EQ(lang::str("text"), "text");  // not the bool overload
}

struct FixedCase {
    double value;
    int digits;
    const char* text;
};

// Rounding is half away from zero, but it is applied to the stored double. 1.005 is kept as
// slightly less than 1.005, so two digits give 1.00, while 0.125 is exact and gives 0.13.
// Magnitudes of 1e21 and more fall back to the exponent text. A negative value that rounds to zero
// keeps its minus sign, unlike -0.0 itself.
TEST(NumberText, ToFixedRoundsHalfUpOnTheExactBinaryValue) {
    const FixedCase cases[] = {
        {1.005, 2, "1.00"},  // 1.005 is stored just below the tie
        {1.5, 0, "2"},
        {2.5, 0, "3"},
        {-1.5, 0, "-2"},
        {-2.5, 0, "-3"},
        {0.125, 2, "0.13"},  // exact tie
        {0.375, 2, "0.38"},
        {1.45, 1, "1.4"},  // stored below the tie
        {1.55, 1, "1.6"},  // stored above the tie
        {9.995, 2, "9.99"},
        {99.5, 0, "100"},
        {0.5, 0, "1"},
        {0.05, 1, "0.1"},
        {123.456, 0, "123"},
        {123.456, 5, "123.45600"},
        {0, 2, "0.00"},
        {-0.0, 2, "0.00"},
        {-0.0001, 2, "-0.00"},
        {3, 0, "3"},
        {1e20, 2, "100000000000000000000.00"},
        {1e21, 2, "1e+21"},
        {-1e21, 0, "-1e+21"},
        {kNaN, 2, "NaN"},
        {0.1, 20, "0.10000000000000000555"},
        {1.0 / 3.0, 3, "0.333"},
        {5e-324, 20, "0.00000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lang::toFixed(c.value, c.digits), c.text) << c.value << " with " << c.digits;
}

// Zero and twenty are both allowed, and one step outside either end throws.
TEST(NumberText, ToFixedDigitsOutsideZeroToTwentyRaiseRangeError) {
    EXPECT_NO_THROW(lang::toFixed(1, 0));
    EXPECT_NO_THROW(lang::toFixed(1, 20));
    EXPECT_THROW(lang::toFixed(1, -1), lang::RangeError);
    EXPECT_THROW(lang::toFixed(1, 21), lang::RangeError);
}

// The expected results of one double under the signed and the unsigned 32-bit conversion.
struct WrapCase {
    double value;
    std::int32_t asInt;
    std::uint32_t asUint;
};

// Both conversions truncate toward zero and then reduce modulo 2^32, and NaN and the infinities
// give 0. For example, 2^32 + 5 leaves 5, and -3.7 truncates to -3, which as unsigned is 2^32 - 3
// = 4294967293. 2^53 + 1 cannot be represented, so the literal holds 2^53, a multiple of 2^32, and
// gives 0.
TEST(NumberConversion, Int32AndUint32TruncateAndWrap) {
    const WrapCase cases[] = {
        {2147483648.0, -2147483647 - 1, 2147483648u},
        {4294967296.0 + 5, 5, 5u},
        {-1, -1, 4294967295u},
        {kNaN, 0, 0u},
        {kInf, 0, 0u},
        {-kInf, 0, 0u},
        {-3.7, -3, 4294967293u},
        {3.7, 3, 3u},
        {-0.0, 0, 0u},
        {4294967295.0, -1, 4294967295u},
        {-2147483649.0, 2147483647, 2147483647u},
        {1e20, 1661992960, 1661992960u},
        {-1e20, -1661992960, 2632974336u},
        {9007199254740993.0, 0, 0u},  // 2^53 + 1 rounds to 2^53
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lang::toInt32(c.value), c.asInt) << c.value;
        EXPECT_EQ(lang::toUint32(c.value), c.asUint) << c.value;
    }
}

// Surrounding whitespace is ignored and a blank string is 0. A hex prefix, a leading or trailing
// dot and a signed Infinity are accepted, and an exponent beyond range gives infinity. Trailing
// junk, a bare exponent, the short form inf, or a prefix with no digits gives NaN.
TEST(NumberConversion, ParseNumberFollowsTheLanguagesStringToNumber) {
    EXPECT_EQ(lang::parseNumber(""), 0.0);
    EXPECT_EQ(lang::parseNumber("  \t"), 0.0);
    EXPECT_EQ(lang::parseNumber(" 42 "), 42.0);
    EXPECT_EQ(lang::parseNumber("-1.5e3"), -1500.0);
    EXPECT_EQ(lang::parseNumber(".5"), 0.5);
    EXPECT_EQ(lang::parseNumber("5."), 5.0);
    EXPECT_EQ(lang::parseNumber("0x1F"), 31.0);
    EXPECT_EQ(lang::parseNumber("-Infinity"), -kInf);
    EXPECT_EQ(lang::parseNumber("1e400"), kInf);
    EXPECT_EQ(lang::parseNumber("5e-324"), 5e-324);
    EXPECT_TRUE(std::isnan(lang::parseNumber("12px")));
    EXPECT_TRUE(std::isnan(lang::parseNumber("e5")));
    EXPECT_TRUE(std::isnan(lang::parseNumber("1e")));
    EXPECT_TRUE(std::isnan(lang::parseNumber("inf")));
    EXPECT_TRUE(std::isnan(lang::parseNumber("0x")));
}

}  // namespace
