// BitmapData: premultiplied storage with straight values in and out, clipping, copies, the
// scaled draw that builds mip levels, setPixels byte order, disposal, and PNG output.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "host/display/BitmapData.h"
#include "host/display/PngWriter.h"
#include "host/geom/Matrix.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"
#include "support/Golden.h"
#include "support/TemporaryDirectory.h"

namespace {

using host::display::BitmapData;

TEST(BitmapDataTest, StoresPremultipliedAndReadsStraight) {
    BitmapData bmp(4, 4, true, 0);
    bmp.setPixel32(0, 0, 0x80FF4000);
    EXPECT_EQ(bmp.premultipliedPixels()[0], 0x80802000u);
    EXPECT_EQ(bmp.getPixel32(0, 0), 0x80FF4000u);
    // Low alpha loses colour precision, as in the runtime; zero alpha keeps no colour at all.
    bmp.setPixel32(1, 0, 0x03123456);
    EXPECT_EQ(bmp.getPixel32(1, 0), 0x03005555u);
    bmp.setPixel32(2, 0, 0x00FFFFFF);
    EXPECT_EQ(bmp.getPixel32(2, 0), 0u);
    EXPECT_EQ(bmp.getPixel32(-1, 0), 0u);
    bmp.setPixel32(9, 9, 0xFFFFFFFF);  // outside: ignored
    // An opaque bitmap keeps alpha at 0xFF.
    BitmapData opaque(2, 2, false, 0x00123456);
    EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF123456u);
    opaque.setPixel32(1, 1, 0x10ABCDEF);
    EXPECT_EQ(opaque.getPixel32(1, 1), 0xFFABCDEFu);
}

TEST(BitmapDataTest, FillRectAndCopyPixelsClipToBothBitmaps) {
    BitmapData dst(8, 8, true, 0);
    dst.fillRect({-2, 6, 4, 10}, 0xFF00FF00);
    EXPECT_EQ(dst.getPixel32(0, 7), 0xFF00FF00u);
    EXPECT_EQ(dst.getPixel32(2, 7), 0u);
    EXPECT_EQ(dst.getPixel32(0, 5), 0u);

    BitmapData src(4, 4, true, 0xFFFF0000);
    src.setPixel32(0, 0, 0x800000FF);
    dst.copyPixels(src, {0, 0, 4, 4}, {6, -1});  // only src (0..1, 1..3) lands
    EXPECT_EQ(dst.getPixel32(6, 0), 0xFFFF0000u);
    EXPECT_EQ(dst.getPixel32(5, 0), 0u);
    // Without merging the source replaces; with merging it is composited.
    dst.fillRect({0, 0, 2, 2}, 0xFFFFFFFF);
    dst.copyPixels(src, {0, 0, 1, 1}, {0, 0});
    EXPECT_EQ(dst.getPixel32(0, 0), 0x800000FFu);
    dst.copyPixels(src, {0, 0, 1, 1}, {1, 0}, true);
    EXPECT_EQ(dst.getPixel32(1, 0), 0xFF7F7FFFu);
    // Overlapping copy within one bitmap.
    BitmapData row(4, 1, true, 0);
    for (int x = 0; x < 4; ++x) row.setPixel32(x, 0, 0xFF000000u | static_cast<std::uint32_t>(x));
    row.copyPixels(row, {0, 0, 3, 1}, {1, 0});
    EXPECT_EQ(row.getPixel32(1, 0), 0xFF000000u);
    EXPECT_EQ(row.getPixel32(3, 0), 0xFF000002u);
}

TEST(BitmapDataTest, HalfScaleSmoothDrawAveragesTwoByTwo) {
    // How mip levels are built: a canvas filled with 0, the bitmap drawn through (0.5, 0.5).
    BitmapData src(4, 2, true, 0);
    src.fillRect({0, 0, 2, 2}, 0xFFFFFFFF);
    src.setPixel32(1, 1, 0xFF000000);
    src.fillRect({2, 0, 2, 2}, 0x80FF0000);
    BitmapData canvas(2, 1, true, 0);
    const host::geom::Matrix half(0.5, 0, 0, 0.5, 0, 0);
    canvas.draw(src, &half, nullptr, true);
    EXPECT_EQ(canvas.getPixel32(0, 0), 0xFFBFBFBFu);
    EXPECT_EQ(canvas.getPixel32(1, 0), 0x80FF0000u);
    // Without smoothing the nearest source pixel is taken.
    BitmapData nearest(2, 1, true, 0);
    nearest.draw(src, &half);
    EXPECT_EQ(nearest.getPixel32(0, 0), 0xFF000000u);
    // A clip rectangle limits the draw.
    BitmapData clipped(2, 1, true, 0);
    const host::geom::Rectangle clip(1, 0, 1, 1);
    clipped.draw(src, &half, &clip, true);
    EXPECT_EQ(clipped.getPixel32(0, 0), 0u);
    EXPECT_EQ(clipped.getPixel32(1, 0), 0x80FF0000u);
}

TEST(BitmapDataTest, SetPixelsReadsArgbInTheArraysByteOrder) {
    BitmapData bmp(2, 2, true, 0);
    host::utils::ByteArray bytes;  // big endian by default
    for (std::uint32_t v : {0xFF112233u, 0x80FF0000u, 0xFF000000u, 0xFFFFFFFFu}) bytes.writeUnsignedInt(v);
    bytes.setPosition(0);
    bmp.setPixels({0, 0, 2, 2}, bytes);
    EXPECT_EQ(bmp.getPixel32(0, 0), 0xFF112233u);
    EXPECT_EQ(bmp.getPixel32(1, 0), 0x80FF0000u);
    EXPECT_EQ(bmp.getPixel32(1, 1), 0xFFFFFFFFu);
    bytes.setPosition(12);
    EXPECT_THROW(bmp.setPixels({0, 0, 2, 1}, bytes), lang::EOFError);
    EXPECT_EQ(bmp.getPixel32(0, 0), 0xFFFFFFFFu) << "pixels read before the end stay";
}

TEST(BitmapDataTest, InvalidSizesAndDisposedBitmapsThrow2015) {
    EXPECT_THROW(BitmapData(0, 5), lang::ArgumentError);
    EXPECT_THROW(BitmapData(8192, 5), lang::ArgumentError);
    BitmapData bmp(2, 2);
    bmp.dispose();
    try {
        (void)bmp.getPixel32(0, 0);
        ADD_FAILURE() << "no error";
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.errorID(), 2015);
        EXPECT_EQ(e.message(), "Error #2015: Invalid BitmapData.");
    }
    EXPECT_THROW(bmp.width(), lang::ArgumentError);
}

TEST(BitmapDataTest, PngKeepsStraightColoursAndAlpha) {
    BitmapData bmp(3, 2, true, 0);
    bmp.setPixel32(0, 0, 0xFF102030);
    bmp.setPixel32(1, 0, 0x80FF0000);
    bmp.setPixel32(2, 1, 0x00000000);
    const km2test::TemporaryDirectory dir;
    const std::string path = dir.file("bitmapdata.png");
    host::display::PngWriter::writeFile(bmp, path);
    auto back = km2test::readPng(path);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->transparent());
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(back->getPixel32(x, y), bmp.getPixel32(x, y)) << x << "," << y;
    }
    BitmapData opaque(2, 2, false, 0xFF336699);
    const auto bytes = host::display::PngWriter::encode(opaque);
    EXPECT_EQ(bytes[25], 2) << "colour type RGB for an opaque bitmap";
}

}  // namespace
