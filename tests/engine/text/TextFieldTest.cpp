// TextField: the two content paths, the font registry, redraw marking, auto-size, the box
// (hit test, bounds, border), filters making room on the rendered path, and disposal.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/HeadlessEngine.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/text/TextFieldAutoSize.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "host/filters/BitmapFilter.h"
#include "host/geom/Rectangle.h"
#include "lang/Error.h"

namespace {

using engine::display::Image;
using engine::display::Quad;
using engine::display::QuadBatch;
using engine::text::BitmapFont;
using engine::text::TextField;
using engine::text::TextFieldAutoSize;
using host::geom::Point;
using host::geom::Rectangle;
using lang::Ref;

// field() builds a white TextField. Its defaults are the "mini" font and size -1, which the
// statistics test shows draws at the font's native size.
class TextFieldTest : public testing::Test {
protected:
    static Ref<TextField> field(int width, int height, const std::string& text, const std::string& font = "mini",
                                double size = -1) {
        return lang::make<TextField>(width, height, text, font, size, 0xFFFFFF);
    }

    km2test::HeadlessEngine gpu;
};

TEST_F(TextFieldTest, TextFieldAutoSizeIsOnlyNames) {
    // Constructing TextFieldAutoSize throws, so the tests use only its static names.
    EXPECT_THROW(TextFieldAutoSize(), engine::errors::AbstractClassError);
}

// The font registry is static and shared by all fields, so the first half of this test needs
// "mini" not to be registered yet.
TEST_F(TextFieldTest, MiniIsRegisteredOnceByTheFirstFieldThatAsksForIt) {
    // Before any field asked for "mini", the capitalised name finds no font: rendered path.
    const Ref<TextField> early = field(100, 20, "Hi", "MINI", 12);
    // An unknown font name makes redraw render the text into an image, and no quad batch exists.
    early->redraw();
    EXPECT_NE(early->image(), nullptr);
    EXPECT_EQ(early->quadBatch(), nullptr);

    const Ref<TextField> mini = field(100, 20, "Hi");
    BitmapFont* font = TextField::getBitmapFont("mini");
    ASSERT_NE(font, nullptr);
    // A second field asking for "mini" gets the same font back, also under the name "Mini",
    // because only the first request registers it.
    field(10, 10, "again");
    EXPECT_EQ(TextField::getBitmapFont("Mini"), font);

    // Once it is registered, the capitalised name composes too: the image gives way to a batch.
    early->setText("Hi!");
    early->redraw();
    EXPECT_EQ(early->image(), nullptr);
    ASSERT_NE(early->quadBatch(), nullptr);
    // One child means the batch replaced the image.
    EXPECT_EQ(early->numChildren(), 1);
}

TEST_F(TextFieldTest, TheRegistryComparesNamesInLowerCase) {
    const Ref<BitmapFont> font = lang::make<BitmapFont>();
    // registerBitmapFont returns the name it stored the font under: the name as passed, or the
    // font's own name when none is passed.
    EXPECT_EQ(TextField::registerBitmapFont(font, lang::String(std::string("MyFont"))), "MyFont");
    EXPECT_EQ(TextField::getBitmapFont("MYFONT"), font.get());
    EXPECT_EQ(TextField::registerBitmapFont(font), "mini");  // its own name
    // Passing false removes the entry but leaves the font undisposed, so its texture can still
    // restore itself.
    TextField::unregisterBitmapFont("myfont", false);
    EXPECT_EQ(TextField::getBitmapFont("myfont"), nullptr);
    // A disposed font texture no longer refills itself after a lost context.
    EXPECT_TRUE(font->texture()->root()->onRestore());
    // By default unregistering disposes the font, after which onRestore returns false.
    TextField::unregisterBitmapFont("MINI");  // disposes
    EXPECT_FALSE(font->texture()->root()->onRestore());
    // Unregistering a name that is not registered is allowed.
    TextField::unregisterBitmapFont("nothing");
}

TEST_F(TextFieldTest, OnlyEffectiveChangesMarkTheField) {
    const Ref<TextField> text = field(100, 20, "");
    EXPECT_EQ(text->text(), "");
    EXPECT_TRUE(text->requiresRedraw());
    text->redraw();
    EXPECT_FALSE(text->requiresRedraw());
    // Even empty text produces a batch, with zero quads.
    EXPECT_EQ(text->quadBatch()->numQuads(), 0);

    text->setText("");
    text->setFontSize(-1);
    text->setHAlign("center");
    text->setBatchable(true);
    text->setBorder(true);
    // None of these five calls marks the field again, so a redraw after them would have nothing to
    // do.
    EXPECT_FALSE(text->requiresRedraw());

    // Calls redraw first to clear the mark, then applies one change and reports whether it marked
    // the field, so each check does not depend on the one before.
    auto marks = [&](auto change) {
        text->redraw();
        change();
        return text->requiresRedraw();
    };
    EXPECT_TRUE(marks([&] { text->setText("a"); }));
    EXPECT_TRUE(marks([&] { text->setColor(0x123456); }));
    EXPECT_TRUE(marks([&] { text->setVAlign("bottom"); }));
    EXPECT_TRUE(marks([&] { text->setAutoSize("vertical"); }));
    EXPECT_TRUE(marks([&] { text->setNativeFilters({}); }));
    // The box is already 100 x 20, so the width and height setters mark the field even when the
    // value does not change.
    EXPECT_TRUE(marks([&] { text->setWidth(100); }));
    EXPECT_TRUE(marks([&] { text->setHeight(20); }));

    EXPECT_THROW(text->setHAlign("middle"), lang::ArgumentError);
    EXPECT_THROW(text->setVAlign("left"), lang::ArgumentError);
    try {
        text->setHAlign("top");
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Invalid horizontal align: top");
    }
    // The rejected setters left the earlier value in place.
    EXPECT_EQ(text->hAlign(), "center");
}

TEST_F(TextFieldTest, TheStatisticsFieldIsDrawnAtTheMiniFontsNativeSize) {
    const Ref<TextField> stats = field(48, 25, "FPS: 60.0\nDRW: 3");
    stats->setHAlign("left");
    stats->setVAlign("top");
    stats->redraw();
    QuadBatch* batch = stats->quadBatch();
    ASSERT_NE(batch, nullptr);
    // "FPS: 60.0" has nine characters with one blank, giving 8 quads, and "DRW: 3" has six with
    // one blank, giving 5, for 13; the line break adds none.
    EXPECT_EQ(batch->numQuads(), 13);  // blanks make no quads
    Rectangle first;
    batch->getQuadBounds(0, nullptr, first);
    // The capital F: 4 x 5 pixels at the font's own size, two rows below the line top.
    EXPECT_TRUE(first.equals(Rectangle(0, 2, 4, 5))) << first.toString();
    Rectangle bounds;
    batch->getBounds(batch, bounds);
    // With a line height of 8, a bottom below 8 means the second line was drawn, and 25 is the box
    // height.
    EXPECT_GT(bounds.bottom(), 8);  // the second line
    EXPECT_LE(bounds.bottom(), 25);
}

TEST_F(TextFieldTest, HorizontalAutoSizeNeitherWrapsNorAligns) {
    const Ref<TextField> text = field(10, 40, "one two\nthree");
    // Horizontal auto-size grows the box to the text, so "one two" stays on one line even though
    // the box is 10 wide.
    text->setAutoSize(TextFieldAutoSize::HORIZONTAL);
    text->setHAlign("right");
    const Rectangle bounds = text->textBounds();
    // Two lines (one per explicit break), starting at the left edge.
    EXPECT_EQ(bounds.x, 0);
    EXPECT_EQ(text->hitArea().width, bounds.x + bounds.width);
    EXPECT_GT(text->hitArea().width, 10);
    EXPECT_EQ(text->hitArea().height, 40);
    // Between 8 and 16 means two lines of height 8, one for each explicit break, and the hit area
    // keeps its height of 40.
    EXPECT_LE(bounds.height, 16);
    EXPECT_GT(bounds.height, 8);

    text->setAutoSize(TextFieldAutoSize::BOTH_DIRECTIONS);
    text->redraw();
    // With both directions, the height also shrinks to the bottom of the text.
    EXPECT_EQ(text->hitArea().height, text->textBounds().bottom());
}

TEST_F(TextFieldTest, TheWholeBoxIsHitAndBoundsAreTheBox) {
    const Ref<TextField> text = field(100, 20, "x");
    text->setX(10);
    // Hit testing uses the whole local box, 0 <= x < 100 and 0 <= y < 20, whatever x the field has
    // in its parent, so a point far from the glyph still hits and x = 100 misses.
    EXPECT_EQ(text->hitTest(Point(90, 15)), text.get());  // far from the glyph
    EXPECT_EQ(text->hitTest(Point(100, 5)), nullptr);
    EXPECT_EQ(text->hitTest(Point(-1, 5)), nullptr);
    text->setTouchable(false);
    // With touchable false, only a test made for touch ignores the field; a plain hit test still
    // finds it.
    EXPECT_EQ(text->hitTest(Point(5, 5), true), nullptr);
    EXPECT_EQ(text->hitTest(Point(5, 5), false), text.get());

    const Ref<engine::display::Sprite> parent = lang::make<engine::display::Sprite>();
    parent->addChild(text);
    // Setting the width resizes the box instead of scaling it, so the bounds in the parent become
    // 10, 0, 50, 20.
    text->setWidth(50);  // the box, not the scale
    EXPECT_EQ(text->scaleX(), 1);
    EXPECT_TRUE(text->getBounds(parent.get()).equals(Rectangle(10, 0, 50, 20)));
}

TEST_F(TextFieldTest, TheBorderLiesInsideTheBoxInTheTextColour) {
    const Ref<TextField> text = lang::make<TextField>(100, 20, "x", "mini", -1, 0x00FF00);
    text->setBorder(true);
    text->redraw();
    auto* border = text->borderSprite();
    ASSERT_NE(border, nullptr);
    ASSERT_EQ(border->numChildren(), 4);
    // Top, right, bottom and left lines, each one unit thick and inside the 100 x 20 box: the
    // right line at 100 - 1 = 99 and the bottom line at 20 - 1 = 19.
    const Rectangle expected[] = {{0, 0, 100, 1}, {99, 0, 1, 20}, {0, 19, 100, 1}, {0, 0, 1, 20}};
    for (int i = 0; i < 4; ++i) {
        auto* line = static_cast<Quad*>(border->getChildAt(i));
        EXPECT_TRUE(line->getBounds(text.get()).equals(expected[i])) << i;
        EXPECT_EQ(line->color(), 0x00FF00u) << i;
    }
    text->setBorder(false);
    EXPECT_EQ(text->borderSprite(), nullptr);
    // Turning the border off removes its sprite and leaves only the text.
    EXPECT_EQ(text->numChildren(), 1);
}

TEST_F(TextFieldTest, RenderedTextTakesWholePixels) {
    // No font named "Verdana" is registered, so this field takes the rendered path.
    const Ref<TextField> text = lang::make<TextField>(100, 20, "Hello", "Verdana", 12, 0x000000);
    text->setWidth(100.7);
    text->redraw();
    Image* image = text->image();
    ASSERT_NE(image, nullptr);
    // A width of 100.7 becomes 100 and not 101, both in the texture and in the hit area.
    EXPECT_EQ(image->texture()->width(), 100);
    EXPECT_EQ(image->texture()->height(), 20);
    EXPECT_EQ(text->hitArea().width, 100);
    EXPECT_EQ(text->hitArea().height, 20);
    const Rectangle bounds = text->textBounds();
    EXPECT_GT(bounds.width, 10);
    EXPECT_GT(bounds.height, 5);
}

TEST_F(TextFieldTest, RenderedAutoSizeFitsTheTextAndAutoScaleShrinksIt) {
    const Ref<TextField> text = lang::make<TextField>(10, 10, "Some longer words", "Verdana", 12, 0x000000);
    text->setAutoSize(TextFieldAutoSize::BOTH_DIRECTIONS);
    const Rectangle bounds = text->textBounds();
    // On the rendered path, auto-size makes the box the text bounds plus 5 in width and plus 4 in
    // height, rounded up.
    EXPECT_EQ(text->hitArea().width, std::ceil(bounds.width + 5));
    EXPECT_EQ(text->hitArea().height, std::ceil(bounds.height + 4));

    const Ref<TextField> fitted = lang::make<TextField>(60, 20, "Some longer words", "Verdana", 24, 0x000000);
    const double unscaled = fitted->textBounds().height;
    fitted->setAutoScale(true);
    // 24-point text does not fit in 60 x 20, so auto-scale makes its bounds lower.
    EXPECT_LT(fitted->textBounds().height, unscaled);
}

TEST_F(TextFieldTest, FiltersMakeRoomOnTheSideTheyReach) {
    struct Case {
        const char* hAlign;
        double angle;
        double shift;
    };
    for (const Case& c : {Case{"right", 0, -4}, Case{"left", 180, 4}, Case{"center", 0, 0}, Case{"left", 0, 0}}) {
        const Ref<TextField> text = lang::make<TextField>(120, 30, "Shadow", "Verdana", 12, 0x000000);
        text->setHAlign(c.hAlign);
        const double plain = text->textBounds().x;
        // The shadow is cast 4 units at the given angle with no blur. At angle 0 it falls to the
        // right, so right-aligned text moves 4 to the left; at 180 left-aligned text moves 4 to
        // the right. Centred or left-aligned text with a shadow to the right does not move.
        text->setNativeFilters({lang::make<host::filters::DropShadowFilter>(4.0, c.angle, 0, 1.0, 0.0, 0.0)});
        EXPECT_NEAR(text->textBounds().x - plain, c.shift, 1e-9) << c.hAlign << " " << c.angle;
    }
}

TEST_F(TextFieldTest, DisposingTwiceOrTheBatchDirectlyIsHarmless) {
    const Ref<TextField> composed = field(100, 20, "abc");
    composed->redraw();
    const Ref<QuadBatch> batch = composed->quadBatch();
    // Disposing the batch on its own first, then disposing the field twice, throws nothing and
    // leaves the field with no children.
    batch->dispose();
    composed->dispose();
    composed->dispose();
    EXPECT_EQ(composed->numChildren(), 0);

    const Ref<TextField> rendered = lang::make<TextField>(100, 20, "abc", "Verdana", 12, 0);
    rendered->redraw();
    const Ref<engine::textures::Texture> texture = rendered->image()->texture();
    EXPECT_TRUE(texture->root()->onRestore());
    rendered->dispose();
    // Disposing the field released its rendered texture, which no longer restores itself, and a
    // second dispose is still allowed.
    EXPECT_FALSE(texture->root()->onRestore());
    rendered->dispose();
}

}  // namespace
