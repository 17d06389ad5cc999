// The native display list as the loader cover uses it: bounds, width and height of nested
// objects, masks that clip what they mask and are not drawn, alpha down the tree, and pictures
// read from PNG bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/display/Bitmap.h"
#include "host/display/BitmapData.h"
#include "host/display/PngReader.h"
#include "host/display/PngWriter.h"
#include "host/display/Shape.h"
#include "host/display/Sprite.h"
#include "host/display/Stage.h"
#include "host/overlay/OverlayRenderer.h"
#include "lang/Error.h"

namespace {

using host::display::Bitmap;
using host::display::BitmapData;
using host::display::PngReader;
using host::display::PngWriter;
using host::display::Sprite;
using host::display::Stage;
using host::overlay::OverlayRenderer;

lang::Ref<Bitmap> solid(int w, int h, std::uint32_t argb) {
    return lang::make<Bitmap>(lang::make<BitmapData>(w, h, true, argb));
}

TEST(NativeBounds, ContainersUniteTheirChildrenThroughPositionsAndScales) {
    auto outer = lang::make<Sprite>();
    EXPECT_EQ(outer->width(), 0);  // empty
    auto a = solid(100, 50, 0xFFFF0000u);
    a->setX(133);
    a->setY(88);
    auto b = solid(40, 200, 0xFF00FF00u);
    b->setX(-10);
    b->setY(20);
    b->setScaleX(0.5);
    outer->addChild(a);
    outer->addChild(b);
    auto hidden = lang::make<Sprite>();  // an empty child adds nothing
    hidden->setX(5000);
    outer->addChild(hidden);
    // x from -10 to 233, y from 20 to 220.
    EXPECT_DOUBLE_EQ(outer->width(), 243);
    EXPECT_DOUBLE_EQ(outer->height(), 200);
    outer->setScaleX(2);
    outer->setScaleY(0.5);
    EXPECT_DOUBLE_EQ(outer->width(), 486);
    EXPECT_DOUBLE_EQ(outer->height(), 100);

    auto stage = lang::make<Stage>();
    stage->addChild(outer);
    outer->setX(10);
    const auto r = a->getBounds(stage.get());
    EXPECT_DOUBLE_EQ(r.x, 10 + 2 * 133);
    EXPECT_DOUBLE_EQ(r.y, 0.5 * 88);
    EXPECT_DOUBLE_EQ(r.width, 200);
    EXPECT_DOUBLE_EQ(r.height, 25);
    const auto inOuter = a->getBounds(outer.get());
    EXPECT_DOUBLE_EQ(inOuter.x, 133);
    EXPECT_DOUBLE_EQ(inOuter.width, 100);

    auto shape = lang::make<host::display::Shape>();
    shape->graphics().beginFill(0);
    shape->graphics().drawRect(-5, -5, 10, 20);
    EXPECT_DOUBLE_EQ(shape->width(), 10);
    EXPECT_DOUBLE_EQ(shape->height(), 20);
}

TEST(NativeMask, AMaskClipsWhatItMasksToItsBoundsAndIsNotDrawn) {
    // The loader's fill: the same picture twice, the second as the mask of the first, its
    // scaleX the progress.
    auto stage = lang::make<Stage>();
    auto holder = lang::make<Sprite>();
    holder->setX(10);
    holder->setScaleX(2);
    stage->addChild(holder);
    auto fill = solid(20, 4, 0xFF0000FFu);
    auto mask = solid(20, 4, 0xFFFFFFFFu);  // white: visible if it were drawn
    holder->addChild(fill);
    holder->addChild(mask);
    fill->setMask(mask);
    EXPECT_EQ(mask->maskedObject(), fill.get());

    auto draw = [&] {
        auto frame = lang::make<BitmapData>(64, 8, false, 0xFF000000u);
        OverlayRenderer::composeOver(*stage, *frame);
        std::string row;
        for (int x = 0; x < 64; x += 2) {
            const std::uint32_t rgb = frame->getPixel32(x, 2) & 0xFFFFFF;
            row += rgb == 0x0000FF ? 'F' : (rgb ? 'W' : '.');
        }
        return row;
    };
    mask->setScaleX(0);
    EXPECT_EQ(draw(), std::string(32, '.'));  // nothing shows, and the mask itself never does
    mask->setScaleX(0.5);                      // 10 picture pixels = 20 stage pixels from x 10
    EXPECT_EQ(draw(), "....." + std::string(10, 'F') + std::string(17, '.'));
    mask->setScaleX(1);
    EXPECT_EQ(draw(), "....." + std::string(20, 'F') + std::string(7, '.'));

    // Alpha multiplies down the tree.
    holder->setAlpha(0.5);
    auto frame = lang::make<BitmapData>(64, 8, false, 0xFF000000u);
    OverlayRenderer::composeOver(*stage, *frame);
    EXPECT_NEAR(static_cast<int>(frame->getPixel32(20, 2) & 0xFF), 128, 1);
    holder->setAlpha(1);

    // Taking the mask away shows the whole picture, and the former mask draws again.
    fill->setMask(nullptr);
    EXPECT_EQ(mask->maskedObject(), nullptr);
    EXPECT_EQ(draw().substr(5, 20), std::string(20, 'W'));  // the former mask lies on top
    // A mask given to another object leaves the first.
    auto other = solid(2, 2, 0xFF00FF00u);
    fill->setMask(mask);
    other->setMask(mask);
    EXPECT_EQ(fill->mask(), nullptr);
    EXPECT_EQ(mask->maskedObject(), other.get());
}

TEST(PngReader, ReadsWhatTheWriterWroteAndRefusesDamagedBytes) {
    auto picture = lang::make<BitmapData>(3, 2, true, 0);
    picture->setPixel32(0, 0, 0xFFFF0000u);
    picture->setPixel32(1, 0, 0x80FF0000u);  // half alpha survives premultiplication exactly
    picture->setPixel32(2, 1, 0xFF00FF00u);
    const std::vector<std::uint8_t> bytes = PngWriter::encode(*picture);
    auto read = PngReader::decode(bytes);
    ASSERT_EQ(read->width(), 3);
    ASSERT_EQ(read->height(), 2);
    EXPECT_TRUE(read->transparent());
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(read->getPixel32(x, y), picture->getPixel32(x, y)) << x << "," << y;
    }
    auto opaque = PngReader::decode(PngWriter::encode(*lang::make<BitmapData>(2, 2, false, 0xFF123456u)));
    EXPECT_FALSE(opaque->transparent());
    EXPECT_EQ(opaque->getPixel32(1, 1), 0xFF123456u);

    const std::vector<std::vector<std::uint8_t>> damaged = {
        {},
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
        std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),                   // signature only
        std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2),  // cut in the data
    };
    for (const auto& b : damaged) {
        try {
            PngReader::decode(b);
            ADD_FAILURE() << "accepted " << b.size() << " bytes";
        } catch (const lang::Error& e) {
            EXPECT_EQ(e.message().rfind("Invalid PNG image: ", 0), 0u) << e.message();
        }
    }
}

}  // namespace
