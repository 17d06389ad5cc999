// BitmapFont: reading the description, and the layout (wrapping, line breaks, kerning,
// shrinking, alignment, missing characters) as seen through createSprite and fillQuadBatch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/Image.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/text/BitmapFont.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "host/geom/Rectangle.h"
#include "lang/Error.h"
#include "support/TraceCapture.h"

namespace {

using engine::display::Image;
using engine::display::QuadBatch;
using engine::display::Sprite;
using engine::text::BitmapFont;
using engine::textures::SubTexture;
using engine::textures::Texture;
using lang::Ref;

// A font texture of a given size in points and scale, without a GPU object.
class SheetTexture : public Texture {
public:
    SheetTexture(double w, double h, double scale, const host::geom::Rectangle* frame = nullptr)
        : w_(w), h_(h), scale_(scale), frame_(frame ? *frame : host::geom::Rectangle()), hasFrame_(frame) {}
    double width() const override { return w_; }
    double height() const override { return h_; }
    double scale() const override { return scale_; }
    const host::geom::Rectangle* frame() const override { return hasFrame_ ? &frame_ : nullptr; }
    void dispose() override { ++disposals; }
    int disposals = 0;

private:
    double w_, h_, scale_;
    host::geom::Rectangle frame_;
    bool hasFrame_;
};

// Glyphs a and b: 5 x 8, advance 6; the blank advances 3 with no picture; A and V for kerning
// (V moves 1 left after A); native size 10, line height 10.
const char* kFontXml = R"(<font>
  <info face="test" size="10" smooth="1"/>
  <common lineHeight="10" base="8"/>
  <chars count="5">
    <char id="97" x="0" y="0" width="5" height="8" xoffset="0" yoffset="1" xadvance="6"/>
    <char id="98" x="6" y="0" width="5" height="8" xoffset="0" yoffset="1" xadvance="6"/>
    <char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="3"/>
    <char id="65" x="12" y="0" width="5" height="8" xoffset="0" yoffset="1" xadvance="6"/>
    <char id="86" x="18" y="0" width="5" height="8" xoffset="0" yoffset="1" xadvance="6"/>
  </chars>
  <kernings>
    <kerning first="65" second="86" amount="-1"/>
    <kerning first="65" second="120" amount="-3"/>
  </kernings>
</font>)";

struct Placed {
    double x;
    double y;
    double scale;
    bool operator==(const Placed&) const = default;
};

void PrintTo(const Placed& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << " x" << p.scale << ")"; }

class BitmapFontTest : public testing::Test {
protected:
    // The glyph images of a layout (left, top, vertical alignment "top" unless given).
    std::vector<Placed> layout(double width, double height, const std::string& text, bool autoScale = false,
                               double fontSize = -1, const char* hAlign = "left", const char* vAlign = "top",
                               bool kerning = true) {
        const Ref<Sprite> sprite = font->createSprite(width, height, text, fontSize, 0xFFFFFF, hAlign, vAlign,
                                                      autoScale, kerning);
        std::vector<Placed> result;
        for (int i = 0; i < sprite->numChildren(); ++i) {
            auto* image = dynamic_cast<Image*>(sprite->getChildAt(i));
            EXPECT_NE(image, nullptr);
            EXPECT_EQ(image->scaleX(), image->scaleY());
            result.push_back({image->x(), image->y(), image->scaleX()});
        }
        return result;
    }

    Ref<SheetTexture> sheet = lang::make<SheetTexture>(64, 64, 1);
    Ref<BitmapFont> font = lang::make<BitmapFont>(sheet, std::string(kFontXml));
};

TEST_F(BitmapFontTest, ReadsTheDescription) {
    EXPECT_EQ(font->name(), "test");
    EXPECT_EQ(font->size(), 10);
    EXPECT_EQ(font->lineHeight(), 10);
    EXPECT_EQ(font->baseline(), 8);
    EXPECT_EQ(font->smoothing().str(), "bilinear");
    EXPECT_EQ(font->getCharIDs(), (std::vector<std::int32_t>{32, 65, 86, 97, 98}));
    ASSERT_NE(font->getChar(98), nullptr);
    EXPECT_EQ(font->getChar(98)->xAdvance(), 6);
    EXPECT_EQ(font->getChar(98)->width(), 5);
    EXPECT_EQ(font->getChar(86)->getKerning(65), -1);
    EXPECT_EQ(font->getChar(86)->getKerning(97), 0);
    EXPECT_EQ(font->getChar(120), nullptr);  // the kerning for a missing glyph was skipped

    font->dispose();
    EXPECT_EQ(sheet->disposals, 1);
}

TEST_F(BitmapFontTest, DividesByTheTextureScaleAndOffsetsByItsFrame) {
    const host::geom::Rectangle frame(4, 2, 64, 64);
    const Ref<SheetTexture> scaled = lang::make<SheetTexture>(64, 64, 2, &frame);
    const BitmapFont half(scaled, std::string(R"(<font><info face="x" size="20" smooth="0"/>
        <common lineHeight="16" base="12"/><chars>
        <char id="97" x="10" y="20" width="8" height="6" xoffset="2" yoffset="4" xadvance="10"/></chars></font>)"));
    EXPECT_EQ(half.size(), 10);
    EXPECT_EQ(half.lineHeight(), 8);
    EXPECT_EQ(half.baseline(), 6);
    EXPECT_EQ(half.smoothing().str(), "none");
    const auto* glyph = half.getChar(97);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->xOffset(), 1);
    EXPECT_EQ(glyph->yOffset(), 2);
    EXPECT_EQ(glyph->xAdvance(), 5);
    auto* region = dynamic_cast<SubTexture*>(glyph->texture().get());
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->region().equals(host::geom::Rectangle(9, 12, 4, 3)));
}

TEST_F(BitmapFontTest, InvalidSizesAreTracedAndReplaced) {
    struct Case {
        const char* size;
        double expected;
    };
    for (const Case& c : {Case{"0", 16}, Case{"-12", 12}}) {
        km2test::TraceCapture trace;
        const BitmapFont odd(sheet, std::string("<font><info face=\"odd\" size=\"") + c.size +
                                        "\"/><common lineHeight=\"1\" base=\"1\"/></font>");
        EXPECT_EQ(odd.size(), c.expected) << c.size;
        EXPECT_EQ(trace.lines(), std::vector<std::string>{"[Engine] Warning: invalid font size in 'odd' font."});
    }
}

TEST_F(BitmapFontTest, ConstructionErrors) {
    // A description needs the texture's scale.
    EXPECT_THROW(BitmapFont(nullptr, std::string(kFontXml)), lang::TypeError);
    EXPECT_THROW(BitmapFont(sheet, std::string("<font><info")), lang::TypeError);
    // A texture alone gives a font without glyphs.
    const BitmapFont bare(sheet);
    EXPECT_TRUE(bare.getCharIDs().empty());
    EXPECT_EQ(bare.name(), "unknown");
    EXPECT_THROW(font->setSmoothing(lang::String(std::string("blurry"))), lang::ArgumentError);
    EXPECT_EQ(font->smoothing().str(), "bilinear");
}

TEST_F(BitmapFontTest, HasChars) {
    const BitmapFont bare(sheet);
    EXPECT_TRUE(bare.hasChars(lang::String(std::string(" \t\r\n"))));
    EXPECT_TRUE(bare.hasChars(lang::String()));
    EXPECT_TRUE(font->hasChars(lang::String(std::string("ab Ab"))));
    EXPECT_FALSE(font->hasChars(lang::String(std::string("abc"))));
}

TEST_F(BitmapFontTest, EmptyTextPlacesNothingAndTracesNothing) {
    km2test::TraceCapture trace;
    EXPECT_TRUE(layout(100, 100, "").empty());
    EXPECT_TRUE(trace.lines().empty());
}

TEST_F(BitmapFontTest, FontSizeScalesFromTheNativeSize) {
    EXPECT_EQ(layout(100, 100, "ab", false, BitmapFont::NATIVE_SIZE),
              (std::vector<Placed>{{0, 1, 1}, {6, 1, 1}}));
    EXPECT_EQ(layout(100, 100, "ab", false, 20), (std::vector<Placed>{{0, 2, 2}, {12, 2, 2}}));
    EXPECT_EQ(layout(100, 100, "ab", false, -2), (std::vector<Placed>{{0, 2, 2}, {12, 2, 2}}));
}

TEST_F(BitmapFontTest, WrapsAtBlanksAndDropsTheBlank) {
    // "ab ab" in a box 12 wide and two lines high: the blank at the break goes.
    EXPECT_EQ(layout(12, 20, "ab ab"), (std::vector<Placed>{{0, 1, 1}, {6, 1, 1}, {0, 11, 1}, {6, 11, 1}}));
    // Without room for the second line the first one is all there is.
    EXPECT_EQ(layout(12, 19, "ab ab"), (std::vector<Placed>{{0, 1, 1}, {6, 1, 1}}));
}

TEST_F(BitmapFontTest, BreaksAWordWiderThanTheBoxBeforeTheOverflowingCharacter) {
    EXPECT_EQ(layout(12, 100, "aaaaa"),
              (std::vector<Placed>{{0, 1, 1}, {6, 1, 1}, {0, 11, 1}, {6, 11, 1}, {0, 21, 1}}));
    // A single character wider than the box ends the layout with the lines completed so far.
    EXPECT_TRUE(layout(4, 100, "aa").empty());
    EXPECT_EQ(layout(12, 100, "aa\naaa\n\x01"), (std::vector<Placed>{{0, 1, 1}, {6, 1, 1}, {0, 11, 1}, {6, 11, 1},
                                                                     {0, 21, 1}}));
}

TEST_F(BitmapFontTest, ACharacterWithoutGlyphInAWrappedWordLosesNothing) {
    km2test::TraceCapture trace;
    // The blank is at 12, "?" has no glyph, the last a overflows: it alone moves down, and the
    // a and b before the blank stay on the first line.
    EXPECT_EQ(layout(12, 100, "ab ?a"), (std::vector<Placed>{{0, 1, 1}, {6, 1, 1}, {0, 11, 1}}));
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"[Engine] Missing character: 63",
                                                       "[Engine] Missing character: 63"}));
}

TEST_F(BitmapFontTest, LineBreaks) {
    EXPECT_EQ(layout(100, 100, "a\n"), (std::vector<Placed>{{0, 1, 1}}));
    EXPECT_EQ(layout(100, 30, "a\n\nb"), (std::vector<Placed>{{0, 1, 1}, {0, 21, 1}}));
    EXPECT_EQ(layout(100, 30, "a\r\rb"), (std::vector<Placed>{{0, 1, 1}, {0, 21, 1}}));
}

TEST_F(BitmapFontTest, AutoScaleShrinksUntilTheTextFits) {
    // 23 units wide at size 10 in a box of 20: 9 gives 22.2, 8 gives 25.
    EXPECT_EQ(layout(20, 10, "aaaa", true).at(3), (Placed{18 * 0.8, 0.8, 0.8}));
    // Too low for one line: off, nothing; on, the size falls until a line fits.
    EXPECT_TRUE(layout(100, 8, "a", false).empty());
    EXPECT_EQ(layout(100, 8, "a", true), (std::vector<Placed>{{0, 0.8, 0.8}}));
    // "ab" needs 11 units: 4.4 points wide fit it at size 4; 2 points would need a size
    // below 3, so the passes stop there with nothing completed.
    EXPECT_EQ(layout(4.4, 100, "ab", true).at(1).scale, 0.4);
    EXPECT_TRUE(layout(2, 100, "ab", true).empty());
}

TEST_F(BitmapFontTest, AlignsLinesOneByOneAndSharesTheVerticalOffset) {
    struct Case {
        const char* hAlign;
        const char* vAlign;
        double x;
        double y;
    };
    // Three glyphs end at 18 in a box 20 wide; one line ends at 10 in a box 31 high.
    for (const Case& c : {Case{"left", "top", 0, 0}, Case{"center", "center", 1, 10}, Case{"right", "bottom", 2, 21},
                          Case{"justify", "middle", 0, 0}}) {
        const std::vector<Placed> placed = layout(20, 31, "aaa", false, -1, c.hAlign, c.vAlign);
        ASSERT_EQ(placed.size(), 3u) << c.hAlign;
        EXPECT_EQ(placed[0], (Placed{c.x, c.y + 1, 1})) << c.hAlign << " " << c.vAlign;
        EXPECT_EQ(placed[2], (Placed{c.x + 12, c.y + 1, 1})) << c.hAlign << " " << c.vAlign;
    }
    // Two lines of different widths: each is centred alone, both move down together.
    const std::vector<Placed> two = layout(20, 40, "aaa\na", false, -1, "center", "bottom");
    EXPECT_EQ(two, (std::vector<Placed>{{1, 21, 1}, {7, 21, 1}, {13, 21, 1}, {7, 31, 1}}));
}

TEST_F(BitmapFontTest, MissingCharactersAreTracedAndTakeNoSpace) {
    km2test::TraceCapture trace;
    EXPECT_EQ(layout(100, 100, "a?b?"), (std::vector<Placed>{{0, 1, 1}, {6, 1, 1}}));
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"[Engine] Missing character: 63",
                                                       "[Engine] Missing character: 63"}));
    trace.clear();
    // Characters beyond ASCII count as their UTF-16 code units.
    layout(100, 100, "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"[Engine] Missing character: 233",
                                                       "[Engine] Missing character: 55357",
                                                       "[Engine] Missing character: 56832"}));
}

TEST_F(BitmapFontTest, BlanksAdvanceThePenWithoutAQuad) {
    EXPECT_EQ(layout(100, 100, "a b"), (std::vector<Placed>{{0, 1, 1}, {9, 1, 1}}));
}

TEST_F(BitmapFontTest, KerningMovesTheSecondGlyph) {
    EXPECT_EQ(layout(100, 100, "AV", false, -1, "left", "top", true).at(1).x, 5);
    EXPECT_EQ(layout(100, 100, "AV", false, -1, "left", "top", false).at(1).x, 6);
    EXPECT_EQ(layout(100, 100, "aV", false, -1, "left", "top", true).at(1).x, 6);
}

TEST_F(BitmapFontTest, FillQuadBatchAddsToWhatTheBatchHolds) {
    const Ref<QuadBatch> batch = lang::make<QuadBatch>();
    font->fillQuadBatch(*batch, 100, 100, "ab", -1, 0xFF0000, "left", "top", false, true);
    EXPECT_EQ(batch->numQuads(), 2);
    font->fillQuadBatch(*batch, 100, 100, "a b", 20, 0xFF0000, "left", "top", false, true);
    ASSERT_EQ(batch->numQuads(), 4);
    EXPECT_EQ(batch->getQuadColor(3), 0xFF0000u);
    host::geom::Rectangle bounds;
    batch->getQuadBounds(1, nullptr, bounds);
    EXPECT_TRUE(bounds.equals(host::geom::Rectangle(6, 1, 5, 8)));
    batch->getQuadBounds(3, nullptr, bounds);
    EXPECT_TRUE(bounds.equals(host::geom::Rectangle(18, 2, 10, 16)));
    batch->dispose();
}

}  // namespace
