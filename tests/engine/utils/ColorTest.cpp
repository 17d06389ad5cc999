/*
 * Checks the static colour helpers. rgb and argb shift channels into place without masking, so
 * out-of-range values spill into other bytes. The getters read the channels back with unsigned
 * shifts, named constants hold their values, and constructing Color throws.
 */
#include <gtest/gtest.h>

#include "engine/errors/AbstractClassError.h"
#include "engine/utils/Color.h"

namespace {

using engine::utils::Color;

// rgb shifts red by 16 and green by 8, and argb also shifts alpha by 24. For example, green 256 <<
// 8 = 0x10000, the same value as red 1.
TEST(Color, PacksChannelsWithoutMasking) {
    struct Case {
        int a, r, g, b;
        std::uint32_t rgb, argb;
    };
    const Case cases[] = {
        {0xFF, 0x12, 0x34, 0x56, 0x123456u, 0xFF123456u},
        {0, 256, 0, 0, 0x1000000u, 0x1000000u},      // red 256 spills into the alpha byte
        {0, 0, 256, 0, 0x010000u, 0x010000u},        // green 256 reads as red 1, green 0
        {0, -1, 0, 0, 0xFFFF0000u, 0xFFFF0000u},     // a negative channel sets every higher bit
        {0, 0, 0, -1, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {256, 0, 0, 0, 0u, 0u},                      // alpha 256 shifts out of 32 bits
        {-1, 0, 0, 0, 0u, 0xFF000000u},
        {0x80, 0xFF, 0, 0, 0xFF0000u, 0x80FF0000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Color::rgb(c.r, c.g, c.b), c.rgb) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(Color::argb(c.a, c.r, c.g, c.b), c.argb) << c.a << "," << c.r << "," << c.g << "," << c.b;
    }
}

TEST(Color, UnpacksChannels) {
    EXPECT_EQ(Color::getAlpha(0x80FF0000u), 128);
    EXPECT_EQ(Color::getRed(0x80FF0000u), 255);
    EXPECT_EQ(Color::getGreen(0x80FF0000u), 0);
    EXPECT_EQ(Color::getBlue(0x80FF0000u), 0);
    EXPECT_EQ(Color::getAlpha(0xFFFFFFFFu), 255);  // unsigned shift: never negative
    const std::uint32_t c = 0x12345678u;
    // Unpacking the four channels and packing them again gives back the same 32-bit value.
    EXPECT_EQ(Color::argb(Color::getAlpha(c), Color::getRed(c), Color::getGreen(c), Color::getBlue(c)), c);
}

TEST(Color, ConstantsAndStaticOnly) {
    EXPECT_EQ(Color::WHITE, 0xFFFFFFu);
    EXPECT_EQ(Color::SILVER, 0xC0C0C0u);
    EXPECT_EQ(Color::OLIVE, 0x808000u);
    EXPECT_EQ(Color::GREEN, 0x008000u);
    EXPECT_EQ(Color::LIME, 0x00FF00u);
    EXPECT_EQ(Color::FUCHSIA, 0xFF00FFu);
    EXPECT_EQ(Color::PURPLE, 0x800080u);
    EXPECT_EQ(Color::NAVY, 0x000080u);
    // Color holds only static members, and making an instance throws AbstractClassError.
    EXPECT_THROW(Color(), engine::errors::AbstractClassError);
}

}  // namespace
