// Real pixels through the whole engine path (OpenGL through EGL surfaceless; skipped where there
// is none): the engine renders its stage, presents, and the presented frame is compared with the
// reference images in tests/golden. Scenes: images with blend modes, a sprite clipped by its
// clip rectangle, a flattened sprite, regions of an atlas drawn through sub-textures, text
// fields in the built-in and another bitmap font with the statistics display, and colour-matrix
// filters (a cached one among them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/core/StatsDisplay.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "host/display/BitmapData.h"
#include "host/display/Stage.h"
#include "host/geom/Rectangle.h"
#include "support/Golden.h"
#include "support/HeadlessEngine.h"

namespace {

using engine::core::Engine;
using engine::display::Image;
using engine::display::Quad;
using engine::display::Sprite;
using engine::filters::ColorMatrixFilter;
using engine::textures::Texture;
using host::display::BitmapData;
using host::geom::Rectangle;
using lang::Ref;

class EngineGolden : public testing::Test, public km2test::HeadlessEngine {
protected:
    EngineGolden() : HeadlessEngine(Options{.gpu = km2test::Gpu::Gl, .width = 96, .height = 96, .profile = ""}) {}

    void SetUp() override {
        std::string why;
        if (!glAvailable(&why)) GTEST_SKIP() << "no EGL/OpenGL 3.3 context: " << why;
        nativeStage().setColor(0x203040);
        engine = makeEngine(lang::Value("baseline"));
        runtime->runCompletions();
        ASSERT_TRUE(engine->contextValid());
        root = static_cast<Sprite*>(engine->root());
        atlas = Texture::fromBitmapData(makeAtlas(), false);
    }

    // A 32 x 32 atlas of four quadrants: red, green / blue, half-transparent white, each with a
    // dark one-pixel border so that region edges show.
    static Ref<BitmapData> makeAtlas() {
        Ref<BitmapData> bitmap = lang::make<BitmapData>(32, 32, true, 0xFF101010);
        bitmap->fillRect(Rectangle(1, 1, 14, 14), 0xFFE03020);
        bitmap->fillRect(Rectangle(17, 1, 14, 14), 0xFF30C040);
        bitmap->fillRect(Rectangle(1, 17, 14, 14), 0xFF3050E0);
        bitmap->fillRect(Rectangle(17, 17, 14, 14), 0x80FFFFFF);
        return bitmap;
    }

    Ref<Texture> region(double x, double y, double w, double h) {
        const Rectangle r(x, y, w, h);
        return Texture::fromTexture(atlas, &r);
    }

    Ref<Image> image(const Ref<Texture>& texture, double x, double y, double scale = 1.0) {
        Ref<Image> result = lang::make<Image>(texture);
        result->setX(x);
        result->setY(y);
        result->setScale(scale);
        return result;
    }

    // One started frame; the presented picture as an opaque bitmap of the native stage.
    Ref<BitmapData> renderFrame() {
        engine->start();
        runtime->advance(16);
        runtime->runFrame();
        EXPECT_GT(glFrame->presents(), 0u);
        Ref<BitmapData> picture = lang::make<BitmapData>(96, 96, false, 0xFF000000);
        glFrame->paint(*picture);
        return picture;
    }

    Sprite* root = nullptr;
    Ref<Texture> atlas;
};

TEST_F(EngineGolden, ImagesWithBlendModes) {
    // A light backdrop on the left half, so that each mode shows against light and dark.
    root->addChild(lang::make<Quad>(48, 96, 0xC0C0A0));
    const char* modes[] = {"normal", "add", "multiply", "screen", "none"};
    for (int i = 0; i < 5; ++i) {
        Ref<Image> picture = image(atlas, 4 + i * 18, 4 + i * 18, 1.0);
        picture->setBlendMode(modes[i]);
        picture->setAlpha(i == 4 ? 1.0 : 0.8);
        root->addChild(picture);
    }
    Ref<Quad> tinted = lang::make<Quad>(20, 20, 0x00FFFF);
    tinted->setVertexAlpha(3, 0.0);
    tinted->setX(70);
    tinted->setY(4);
    root->addChild(tinted);
    EXPECT_TRUE(km2test::matchesGolden(*renderFrame(), "engine_blend_modes"));
}

TEST_F(EngineGolden, AClippedSprite) {
    Ref<Sprite> clipped = lang::make<Sprite>();
    clipped->setX(10);
    clipped->setY(10);
    clipped->addChild(image(atlas, -8, -8, 2.0));
    clipped->addChild(lang::make<Quad>(80, 6, 0xFFFF00));
    const Rectangle clip(4, 4, 50, 40);
    clipped->setClipRect(&clip);
    root->addChild(clipped);
    // Drawn after the clipped sprite: the scissor is off again.
    root->addChild(image(region(0, 0, 16, 16), 70, 70));
    EXPECT_TRUE(km2test::matchesGolden(*renderFrame(), "engine_clipped_sprite"));
}

TEST_F(EngineGolden, AFlattenedSprite) {
    Ref<Sprite> flat = lang::make<Sprite>();
    for (int i = 0; i < 3; ++i) flat->addChild(image(atlas, i * 20.0, i * 10.0));
    Ref<Quad> veil = lang::make<Quad>(60, 20, 0xFF00FF);
    veil->setAlpha(0.5);
    veil->setY(50);
    flat->addChild(veil);
    flat->setX(48);
    flat->setY(8);
    flat->setRotation(0.5);
    flat->setAlpha(0.9);
    flat->flatten();
    root->addChild(flat);
    const Ref<BitmapData> first = renderFrame();
    EXPECT_TRUE(km2test::matchesGolden(*first, "engine_flattened_sprite"));

    // The compiled picture stays until the next flatten, whatever the children do.
    flat->getChildAt(0)->setVisible(false);
    const Ref<BitmapData> second = renderFrame();
    EXPECT_TRUE(std::equal(first->premultipliedPixels(), first->premultipliedPixels() + 96 * 96,
                           second->premultipliedPixels()));
}

TEST_F(EngineGolden, SubTexturesOfAnAtlas) {
    // Each quadrant on its own, scaled up, one with nearest-neighbour sampling; and a region
    // with a frame, which places it inside a larger area.
    root->addChild(image(region(0, 0, 16, 16), 4, 4, 2.0));
    root->addChild(image(region(16, 0, 16, 16), 40, 4, 2.0));
    Ref<Image> sharp = image(region(0, 16, 16, 16), 4, 40, 2.0);
    sharp->setSmoothing("none");
    root->addChild(sharp);
    const Rectangle frameRect(-4, -4, 24, 24);
    const Rectangle regionRect(16, 16, 16, 16);
    root->addChild(image(Texture::fromTexture(atlas, &regionRect, &frameRect), 40, 40, 2.0));
    EXPECT_TRUE(km2test::matchesGolden(*renderFrame(), "engine_sub_textures"));
}

// Three block glyphs, A, B and C, 6 x 8 pixels each in a 24 x 8 picture; B moves 2 pixels
// closer after A.
Ref<BitmapData> blockGlyphs() {
    Ref<BitmapData> bitmap = lang::make<BitmapData>(24, 8, true, 0x00000000);
    bitmap->fillRect(Rectangle(0, 2, 6, 6), 0xFFFFFFFF);
    bitmap->fillRect(Rectangle(2, 0, 2, 2), 0xFFFFFFFF);
    bitmap->fillRect(Rectangle(2, 4, 2, 4), 0x00000000);
    bitmap->fillRect(Rectangle(8, 0, 6, 8), 0xFFFFFFFF);
    bitmap->fillRect(Rectangle(10, 2, 2, 1), 0x00000000);
    bitmap->fillRect(Rectangle(10, 5, 2, 1), 0x00000000);
    bitmap->fillRect(Rectangle(16, 0, 6, 8), 0xFFFFFFFF);
    bitmap->fillRect(Rectangle(18, 2, 4, 4), 0x00000000);
    return bitmap;
}

const char* kBlockFont = R"(<font><info face="blocks" size="8" smooth="0"/><common lineHeight="9" base="8"/>
  <chars>
    <char id="65" x="0" y="0" width="6" height="8" xoffset="0" yoffset="0" xadvance="7"/>
    <char id="66" x="8" y="0" width="6" height="8" xoffset="0" yoffset="0" xadvance="7"/>
    <char id="67" x="16" y="0" width="6" height="8" xoffset="0" yoffset="0" xadvance="7"/>
    <char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="4"/>
  </chars>
  <kernings><kerning first="65" second="66" amount="-2"/></kernings></font>)";

TEST_F(EngineGolden, TextFieldsAndTheStatisticsDisplay) {
    using engine::text::TextField;
    // The built-in font at its own size, left and top, inside a border in the text colour.
    Ref<TextField> mini = lang::make<TextField>(92, 20, "Kelpmoor 2, 60 fps!\n\xC3\x84\xC3\x96\xC3\x9C "
                                                "\xC3\x9F \xE2\x82\xAC ~{}", "mini", -1, 0xFFFF80);
    mini->setHAlign("left");
    mini->setVAlign("top");
    mini->setBorder(true);
    mini->setX(2);
    mini->setY(2);
    root->addChild(mini);

    // Another bitmap font at twice its size, centred, wrapped at the blank, with kerning.
    engine::text::BitmapFont* blocks = nullptr;
    {
        Ref<engine::text::BitmapFont> font =
            lang::make<engine::text::BitmapFont>(Texture::fromBitmapData(blockGlyphs(), false), std::string(kBlockFont));
        TextField::registerBitmapFont(font);
        blocks = font.get();
    }
    ASSERT_EQ(TextField::getBitmapFont("Blocks"), blocks);
    Ref<TextField> big = lang::make<TextField>(92, 40, "ABCAB CAB", "blocks", -2, 0x80FFFF);
    big->setX(2);
    big->setY(24);
    root->addChild(big);

    engine->showStatsAt("right", "bottom");
    EXPECT_TRUE(km2test::matchesGolden(*renderFrame(), "engine_text"));
    TextField::unregisterBitmapFont("blocks");
}

TEST_F(EngineGolden, ColourMatrixFilters) {
    // Left to right: unfiltered, grey, tinted towards orange, and inverted with an offset and the
    // "above" mode over a rotated sprite, on a backdrop that shows the blending.
    root->addChild(lang::make<Quad>(96, 48, 0x808080));
    root->addChild(image(atlas, 2, 2));
    Ref<Image> grey = image(atlas, 36, 2);
    grey->setFilter(lang::make<ColorMatrixFilter>());
    static_cast<ColorMatrixFilter*>(grey->filter())->adjustSaturation(-1);
    root->addChild(grey);
    Ref<Image> tinted = image(atlas, 64, 2);
    Ref<ColorMatrixFilter> tint = ColorMatrixFilter::fromPool();
    tint->tint(0xFF8000, 0.75);
    tinted->setFilter(tint);
    root->addChild(tinted);

    Ref<Sprite> group = lang::make<Sprite>();
    group->addChild(image(atlas, 0, 0));
    group->addChild(lang::make<Quad>(20, 8, 0xFFFF00));
    group->setX(30);
    group->setY(50);
    group->setRotation(0.3);
    Ref<ColorMatrixFilter> inverted = lang::make<ColorMatrixFilter>();
    inverted->invert();
    inverted->setMode("above");
    inverted->setOffsetX(20);
    group->setFilter(inverted);
    root->addChild(group);
    EXPECT_TRUE(km2test::matchesGolden(*renderFrame(), "engine_colour_matrix_filters"));
}

TEST_F(EngineGolden, ACachedFilter) {
    Ref<Image> picture = image(atlas, 20, 20, 2.0);
    Ref<ColorMatrixFilter> filter = lang::make<ColorMatrixFilter>();
    filter->adjustBrightness(0.25).adjustHue(0.5);
    filter->cache();
    picture->setFilter(filter);
    root->addChild(picture);
    const Ref<BitmapData> first = renderFrame();
    EXPECT_TRUE(km2test::matchesGolden(*first, "engine_cached_filter"));
    ASSERT_TRUE(filter->cachedBatch());

    // The cache shows the object as it was; it moves with the object.
    picture->setTexture(region(0, 0, 16, 16));
    const Ref<BitmapData> second = renderFrame();
    EXPECT_TRUE(std::equal(first->premultipliedPixels(), first->premultipliedPixels() + 96 * 96,
                           second->premultipliedPixels()));
}

// The snapshot holds what a frame shows: opaque, the stage colour where nothing is drawn; transparent,
// nothing there.
TEST_F(EngineGolden, StageSnapshotMatchesThePresentedFrame) {
    root->addChild(image(region(0, 0, 16, 16), 4, 4, 2.0));
    Ref<Quad> veil = lang::make<Quad>(40, 30, 0xFF00FF);
    veil->setAlpha(0.5);
    veil->setX(30);
    veil->setY(50);
    root->addChild(veil);
    const Ref<BitmapData> presented = renderFrame();
    const Ref<BitmapData> opaque = engine->stage()->drawToBitmapData(nullptr, false);
    ASSERT_EQ(opaque->width(), 96);
    ASSERT_EQ(opaque->height(), 96);
    EXPECT_TRUE(std::equal(presented->premultipliedPixels(), presented->premultipliedPixels() + 96 * 96,
                           opaque->premultipliedPixels()));
    EXPECT_EQ(opaque->getPixel32(90, 10), 0xFF203040u);

    const Ref<BitmapData> transparent = engine->stage()->drawToBitmapData();
    EXPECT_EQ(transparent->getPixel32(90, 10), 0u);
    EXPECT_EQ(transparent->getPixel32(10, 10), opaque->getPixel32(10, 10));
    EXPECT_EQ(transparent->getPixel32(50, 60) >> 24, 0x80u);
}

}  // namespace
