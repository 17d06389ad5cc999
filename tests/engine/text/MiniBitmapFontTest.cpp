// The built-in font: its zlib stream, its description's telling rows and ranges, the raster
// against the glyph rectangles, and the font and textures made from it.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <set>
#include <vector>

#include "support/HeadlessEngine.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/MiniBitmapFont.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "lang/Number.h"

namespace {

using engine::text::BitmapFont;
using engine::text::MiniBitmapFont;

// Each 32-bit word of BITMAP_DATA becomes four bytes, most significant first when bigEndian and
// least significant first otherwise, so the stream is always four times BITMAP_DATA_LENGTH bytes
// long.
std::vector<unsigned char> streamBytes(bool bigEndian) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < MiniBitmapFont::BITMAP_DATA_LENGTH; ++i) {
        const std::uint32_t word = MiniBitmapFont::BITMAP_DATA[i];
        for (int k = 0; k < 4; ++k) {
            const int shift = bigEndian ? 24 - 8 * k : 8 * k;
            // The cast keeps only the low eight bits left after the shift, which is the byte
            // chosen by k.
            bytes.push_back(static_cast<unsigned char>(word >> shift));
        }
    }
    return bytes;
}

// Decompresses with zlib's one-shot uncompress into a fixed 64 KiB buffer and returns zlib's
// status; output larger than the buffer ends in an error status instead of a larger buffer.
int inflateInto(const std::vector<unsigned char>& stream, std::vector<unsigned char>& out) {
    out.assign(64 * 1024, 0);
    uLongf length = static_cast<uLongf>(out.size());
    const int result = uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size()));
    // uncompress reports the bytes it wrote through length, so shrinking to it makes out.size()
    // the decompressed size that the caller compares with 32768.
    out.resize(length);
    return result;
}

// Parses the attribute text as a number and converts it to a 32-bit integer, so signed values such
// as a yoffset of -2 come through.
int attr(const pugi::xml_node& node, const char* name) { return lang::toInt32(lang::parseFloat(node.attribute(name).value())); }

TEST(MiniBitmapFontTest, TheWordsAreOneBigEndianZlibStreamOfTheRaster) {
    const std::vector<unsigned char> stream = streamBytes(true);
    ASSERT_GE(stream.size(), 6u);
    EXPECT_EQ(stream[0], 0x78);
    EXPECT_EQ(stream[1], 0xDA);
    std::vector<unsigned char> raster;
    ASSERT_EQ(inflateInto(stream, raster), Z_OK);  // the checksum (the last word) matched
    // 32768 bytes is 128 x 64 pixels at four bytes each, the size of the bitmap checked in the
    // next test.
    EXPECT_EQ(raster.size(), 32768u);
    // Seeding with adler32(0, nullptr, 0) gives zlib's starting value. Comparing the raw last word
    // with the sum works because zlib stores its trailer most significant byte first, which is the
    // order the big-endian stream has.
    const uLong adler = adler32(adler32(0, nullptr, 0), raster.data(), static_cast<uInt>(raster.size()));
    EXPECT_EQ(MiniBitmapFont::BITMAP_DATA[MiniBitmapFont::BITMAP_DATA_LENGTH - 1], adler);

    // Least significant byte first, the header check fails.
    EXPECT_EQ(inflateInto(streamBytes(false), raster), Z_DATA_ERROR);
}

TEST(MiniBitmapFontTest, TheDescriptionHasTheTellingRows) {
    // pugi nodes compare by the node they point at, so equality here means both calls return the
    // same parsed node and not two parses.
    const pugi::xml_node font = MiniBitmapFont::xml();
    EXPECT_EQ(font, MiniBitmapFont::xml());  // the same object every time
    EXPECT_STREQ(font.name(), "font");
    EXPECT_STREQ(font.first_child().name(), "info");
    EXPECT_STREQ(font.first_child().next_sibling().name(), "common");
    EXPECT_STREQ(font.last_child().name(), "chars");
    EXPECT_FALSE(font.child("kernings"));
    const pugi::xml_node info = font.child("info");
    EXPECT_STREQ(info.attribute("face").value(), "mini");
    EXPECT_EQ(attr(info, "size"), 8);
    EXPECT_STREQ(info.attribute("smooth").value(), "0");
    const pugi::xml_node common = font.child("common");
    EXPECT_EQ(attr(common, "lineHeight"), 8);
    EXPECT_EQ(attr(common, "base"), 7);
    EXPECT_EQ(attr(common, "scaleW"), 128);
    EXPECT_EQ(attr(common, "scaleH"), 64);
    // 191 is 95 codes from 32 to 126, plus 95 from 161 to 255, plus 8364: the same set built
    // below.
    EXPECT_EQ(attr(font.child("chars"), "count"), 191);

    // code, x, y, width, height, xoffset, yoffset, xadvance
    const std::vector<std::vector<int>> telling = {
        {32, 6, 56, 0, 0, 0, 127, 3}, {33, 37, 45, 1, 5, 1, 2, 3},  {46, 97, 51, 1, 1, 0, 6, 2},
        {65, 72, 27, 5, 5, 0, 2, 6},  {97, 67, 45, 4, 4, 0, 3, 5},  {103, 54, 19, 4, 6, 0, 3, 5},
        {109, 43, 45, 7, 4, 0, 3, 8}, {195, 1, 1, 5, 9, 0, -2, 6},  {206, 113, 1, 3, 8, -1, -1, 2},
        {8364, 65, 27, 6, 5, 0, 2, 7}};
    std::set<int> codes;
    const char* names[] = {"id", "x", "y", "width", "height", "xoffset", "yoffset", "xadvance"};
    // Each char is checked against its row in telling, if it has one, and then against ranges that
    // hold for every glyph.
    for (const pugi::xml_node& c : font.child("chars").children("char")) {
        const int code = attr(c, "id");
        codes.insert(code);
        for (const auto& row : telling) {
            if (row[0] != code) continue;
            // k starts at 1 because row[0] is the id that has already matched; names[k] and row[k]
            // name the same column.
            for (int k = 1; k < 8; ++k) EXPECT_EQ(attr(c, names[k]), row[k]) << code << " " << names[k];
        }
        EXPECT_LE(attr(c, "width"), 9) << code;
        EXPECT_LE(attr(c, "height"), 9) << code;
        EXPECT_GE(attr(c, "xoffset"), -1) << code;
        EXPECT_LE(attr(c, "xoffset"), 1) << code;
        // The blank has no picture and carries a yoffset of 127, so it is left out of the yoffset
        // range.
        if (code != 32) {
            EXPECT_GE(attr(c, "yoffset"), -2) << code;
            EXPECT_LE(attr(c, "yoffset"), 7) << code;
        }
        EXPECT_GE(attr(c, "xadvance"), 2) << code;
        EXPECT_LE(attr(c, "xadvance"), 10) << code;
        // The rectangle must end inside the 128 x 64 sheet given by scaleW and scaleH.
        EXPECT_LE(attr(c, "x") + attr(c, "width"), 128) << code;
        EXPECT_LE(attr(c, "y") + attr(c, "height"), 64) << code;
    }
    std::set<int> expected;
    for (int c = 32; c <= 126; ++c) expected.insert(c);
    for (int c = 161; c <= 255; ++c) expected.insert(c);
    expected.insert(8364);
    EXPECT_EQ(codes, expected);
}

TEST(MiniBitmapFontTest, EveryInkedPixelLiesInAGlyphRectangle) {
    const lang::Ref<host::display::BitmapData> bitmap = MiniBitmapFont::getBitmapData();
    ASSERT_EQ(bitmap->width(), 128);
    ASSERT_EQ(bitmap->height(), 64);
    // Marks, row by row with index y * 128 + x, every pixel that lies inside any glyph rectangle.
    std::vector<bool> covered(128 * 64, false);
    for (const pugi::xml_node& c : MiniBitmapFont::xml().child("chars").children("char")) {
        for (int y = attr(c, "y"); y < attr(c, "y") + attr(c, "height"); ++y) {
            for (int x = attr(c, "x"); x < attr(c, "x") + attr(c, "width"); ++x) covered[y * 128 + x] = true;
        }
    }
    int inked = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            const std::uint32_t pixel = bitmap->getPixel32(x, y);
            // Zero pixels are background. Any other pixel must be fully opaque white and marked as
            // covered.
            if (pixel == 0) continue;
            ++inked;
            EXPECT_EQ(pixel, 0xFFFFFFFFu) << x << "," << y;
            EXPECT_TRUE(covered[y * 128 + x]) << x << "," << y;
        }
    }
    // A lower bound on inked pixels catches a raster that decodes to almost nothing, which would
    // pass the checks above.
    EXPECT_GT(inked, 1000);
    // The capital A's apex row: blank, three white pixels, blank.
    EXPECT_EQ(bitmap->getPixel32(72, 27), 0u);
    // Column 72 is the left edge of the A rectangle from the telling row {65, 72, 27, ...}.
    EXPECT_EQ(bitmap->getPixel32(73, 27), 0xFFFFFFFFu);
}

class MiniBitmapFontGpuTest : public testing::Test {
protected:
    // The headless engine gives MiniBitmapFont::texture() a device to upload to and records those
    // uploads.
    km2test::HeadlessEngine gpu;
};

TEST_F(MiniBitmapFontGpuTest, EveryReadMakesANewTextureThatRestoresItself) {
    const lang::Ref<engine::textures::Texture> first = MiniBitmapFont::texture();
    const lang::Ref<engine::textures::Texture> second = MiniBitmapFont::texture();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->width(), 128);
    EXPECT_EQ(first->height(), 64);
    EXPECT_EQ(first->scale(), 1);
    EXPECT_EQ(first->format(), "bgra");
    EXPECT_FALSE(first->mipMapping());
    ASSERT_TRUE(first->root());
    EXPECT_TRUE(first->root()->onRestore());

    // After the device is lost and restored, the recorded uploads are searched for a 128 x 64
    // upload that has the A pixel at (73, 27) white, which shows the raster was uploaded again.
    gpu.loseAndRestoreDevice();
    bool refilled = false;
    for (const auto& upload : gpu.device().uploads) {
        // Pixels are indexed row-major, so 27 * 128 + 73 is the same pixel that the previous test
        // read through getPixel32.
        refilled = refilled || (upload.width == 128 && upload.height == 64 && upload.pixels[27 * 128 + 73] == 0xFFFFFFFFu);
    }
    EXPECT_TRUE(refilled);
    first->dispose();
    second->dispose();
}

TEST_F(MiniBitmapFontGpuTest, TheDefaultFontIsMini) {
    // A BitmapFont built with no arguments takes the mini description and texture.
    const lang::Ref<BitmapFont> font = lang::make<BitmapFont>();
    EXPECT_EQ(font->name(), "mini");
    EXPECT_EQ(font->size(), 8);
    EXPECT_EQ(font->lineHeight(), 8);
    EXPECT_EQ(font->baseline(), 7);
    EXPECT_EQ(font->smoothing().str(), "none");
    EXPECT_EQ(font->getCharIDs().size(), 191u);
    ASSERT_NE(font->getChar(8364), nullptr);
    EXPECT_EQ(font->getChar(8364)->xAdvance(), 7);
    // 128 lies in the gap between the ranges 32 to 126 and 161 to 255, so it has no glyph.
    EXPECT_EQ(font->getChar(128), nullptr);
    const auto* space = font->getChar(32);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->width(), 0);
    EXPECT_EQ(space->xAdvance(), 3);
    font->dispose();
}

}  // namespace
