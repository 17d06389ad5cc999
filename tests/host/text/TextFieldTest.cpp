/*
 * Lays out text in TextField and checks the result: word wrap and forced breaks inside a 2-pixel
 * gutter on each side, line counts for each form of line break, auto-size that keeps the named
 * edge, alignment offsets, whole-text formats, argument errors and UTF-8 decoding. The helpers
 * build a field by setting wrap, then width, then text. They also give the height of one 12-point
 * regular line, which the layout heights are compared against. The last test points the font
 * lookup at an empty directory and then restores it with an empty path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "host/text/Font.h"
#include "host/text/TextField.h"
#include "host/text/TextFormat.h"
#include "lang/Error.h"
#include "support/TemporaryDirectory.h"

namespace {

using host::text::Font;
using host::text::TextField;
using host::text::TextFormat;

// Wrap and width are set before the text is given; wrap is on unless a test passes false.
lang::Ref<TextField> field(double width, const std::string& text, bool wrap = true) {
    auto f = lang::make<TextField>();
    f->setWordWrap(wrap);
    f->setWidth(width);
    f->setText(text);
    return f;
}

// Height of one line in the default 12-point regular font, ascent plus descent with no extra
// leading, so that textHeight can be compared to this times the line count.
double lineHeight() {
    Font& font = Font::get(false, false, 12.0);
    return font.ascent() + font.descent();
}

TEST(TextField, WordWrapKeepsEveryLineInsideTheGutterAndBreaksAtBlanks) {
    // A 100-pixel field leaves 96 pixels for text after the 2-pixel gutter on each side, so every
    // line width must stay at or under 96.
    auto f = field(100.0, "alpha beta gamma delta epsilon zeta eta theta");
    ASSERT_GT(f->numLines(), 2);
    for (const auto& line : f->lines()) {
        EXPECT_LE(line.width, 96.0);
        // Lines start with a word, never with the blank that broke them.
        ASSERT_GT(line.glyphCount, 0u);
        EXPECT_NE(f->glyphs()[line.firstGlyph].codePoint, U' ');
    }
    // Lines stack with no gap between them: textHeight equals the line count times one line
    // height.
    EXPECT_DOUBLE_EQ(f->textHeight(), f->numLines() * lineHeight());
}

TEST(TextField, AWordLongerThanTheLineBreaksBetweenCharacters) {
    // With 40 pixels the room is 36, far narrower than the alphabet, so the word splits between
    // letters; the summed glyph counts show that no letter is lost or doubled.
    auto f = field(40.0, "abcdefghijklmnopqrstuvwxyz");
    ASSERT_GT(f->numLines(), 2);
    std::size_t glyphs = 0;
    for (const auto& line : f->lines()) {
        EXPECT_LE(line.width, 36.0);
        glyphs += line.glyphCount;
    }
    EXPECT_EQ(glyphs, 26u);
}

TEST(TextField, LineBreaksAndEmptyLines) {
    struct Case {
        const char* text;
        int lines;
    };
    // "\r\n" counts as one break and a lone "\r" as a break too; a trailing break opens an empty
    // last line, and empty text has no lines at all.
    for (const Case& c : {Case{"a\nb", 2}, Case{"a\r\nb", 2}, Case{"a\rb", 2}, Case{"a\n\nb", 3}, Case{"a\n", 2},
                          Case{"", 0}, Case{"no break at all", 1}}) {
        // Wrap is off and the field is wide, so only explicit breaks end lines.
        auto f = field(500.0, c.text, false);
        EXPECT_EQ(f->numLines(), c.lines) << '"' << c.text << '"';
    }
    auto f = field(500.0, "x\n\ny", false);
    // The blank middle line has no glyphs but still takes vertical space, so the third line's
    // baseline lies below it.
    EXPECT_EQ(f->lines()[1].glyphCount, 0u);
    EXPECT_GT(f->lines()[2].baseline, f->lines()[1].baseline);
}

TEST(TextField, AutoSizeFitsTheBoxKeepingTheNamedEdge) {
    for (const char* mode : {"left", "center", "right"}) {
        auto f = lang::make<TextField>();
        f->setX(100.0);
        f->setWidth(300.0);
        f->setAutoSize(mode);
        f->setText("Fitted text");
        // Auto-size shrinks the box to the text plus the 4-pixel gutter. The box runs from x 100
        // to 400: left keeps 100, center keeps the middle at 250 so x is 250 - w/2, and right
        // keeps 400 so x is 400 - w.
        const double w = f->textWidth() + 4.0;
        EXPECT_DOUBLE_EQ(f->width(), w) << mode;
        EXPECT_DOUBLE_EQ(f->height(), f->textHeight() + 4.0) << mode;
        const double expectedX = std::string(mode) == "left" ? 100.0 : std::string(mode) == "center" ? 250.0 - w / 2 : 400.0 - w;
        EXPECT_NEAR(f->x(), expectedX, 1e-9) << mode;
    }
}

TEST(TextField, AutoSizeWithWordWrapKeepsWidthAndPositionAndGrowsTheHeight) {
    auto f = lang::make<TextField>();
    f->setX(128.0);
    f->setWordWrap(true);
    f->setWidth(200.0);
    f->setAutoSize("center");
    // With word wrap on, auto-size keeps the set width and x and only sets the height; with no
    // text, the height is just the 4-pixel gutter.
    EXPECT_DOUBLE_EQ(f->height(), 4.0);  // no text yet
    f->setText("one two three four five six seven eight nine ten eleven twelve");
    EXPECT_DOUBLE_EQ(f->width(), 200.0);
    EXPECT_DOUBLE_EQ(f->x(), 128.0);
    EXPECT_GT(f->numLines(), 1);
    EXPECT_DOUBLE_EQ(f->height(), f->textHeight() + 4.0);
}

TEST(TextField, AlignmentPlacesLinesInsideTheGutter) {
    auto make = [](const char* align) {
        auto f = lang::make<TextField>();
        f->setWidth(300.0);
        // The ninth argument is the alignment; the other optional properties are left unset.
        f->setDefaultTextFormat(lang::make<TextFormat>("Verdana", 12.0, 0xFFFFFFu, std::nullopt, std::nullopt,
                                                       std::nullopt, std::nullopt, std::nullopt, align));
        f->setText("centre me");
        return f;
    };
    const auto left = make("left"), centre = make("center"), right = make("right");
    // The room inside the gutter is 300 - 4 = 296: left lines start at 2, centred lines start at 2
    // plus half the spare room, and right lines end at 298. The first baseline sits one ascent
    // below the top gutter.
    const double w = left->lines()[0].width;
    EXPECT_DOUBLE_EQ(left->lines()[0].x, 2.0);
    EXPECT_NEAR(centre->lines()[0].x, 2.0 + (296.0 - w) / 2, 1e-9);
    EXPECT_NEAR(right->lines()[0].x, 298.0 - w, 1e-9);
    EXPECT_NEAR(left->lines()[0].baseline, 2.0 + Font::get(false, false, 12.0).ascent(), 1e-9);
}

TEST(TextField, FormatsApplyToTheWholeText) {
    auto f = lang::make<TextField>();
    f->setDefaultTextFormat(lang::make<TextFormat>("_sans", 20.0, 0x123456u));
    f->setText("abc");
    EXPECT_EQ(f->style().color, 0x123456u);
    EXPECT_DOUBLE_EQ(f->style().size, 20.0);
    f->setTextColor(0xFF0000);
    EXPECT_EQ(f->textColor(), 0xFF0000u);
    auto bold = lang::make<TextFormat>();
    bold->setBold(true);
    f->setTextFormat(bold);
    EXPECT_TRUE(f->style().bold);
    EXPECT_EQ(f->style().color, 0xFF0000u);  // unset properties stay
    // New text takes the default format again, whose colour textColor set too.
    f->setText("def");
    EXPECT_FALSE(f->style().bold);
    EXPECT_EQ(f->textColor(), 0xFF0000u);
    EXPECT_EQ(f->defaultTextFormat()->color(), std::optional<std::uint32_t>(0xFF0000u));
    EXPECT_EQ(lang::make<TextField>()->defaultTextFormat()->size(), std::optional<double>(12.0));
}

TEST(TextField, RejectsWhatTheRuntimeRejects) {
    auto f = lang::make<TextField>();
    // Unknown auto-size or alignment names raise ArgumentError and a null default format raises
    // TypeError, but a negative width is clamped to zero rather than refused.
    EXPECT_THROW(f->setAutoSize("middle"), lang::ArgumentError);
    EXPECT_THROW(f->setDefaultTextFormat(nullptr), lang::TypeError);
    EXPECT_THROW(lang::make<TextFormat>()->setAlign(std::string("middle")), lang::ArgumentError);
    f->setWidth(-5.0);
    EXPECT_DOUBLE_EQ(f->width(), 0.0);
}

TEST(TextField, Utf8TextIsLaidOutByCodePoint) {
    // Seven code points take ten bytes here; length and the glyph list count code points, not
    // bytes.
    auto f = field(500.0, "\xC5\xBEluva \xE2\x82\xAC", false);  // "žluva €"
    EXPECT_EQ(f->length(), 7);
    ASSERT_EQ(f->glyphs().size(), 7u);
    EXPECT_EQ(f->glyphs()[0].codePoint, U'\u017E');
    EXPECT_EQ(f->glyphs()[6].codePoint, U'\u20AC');
    // Decoding starts at index 1, a lead byte with no continuation after it, and yields the
    // replacement character.
    std::string broken = "a\xC3";
    std::size_t i = 1;
    EXPECT_EQ(Font::decodeUtf8(broken, i), U'\uFFFD');
}

TEST(Font, AMissingFontFileIsAClearError) {
    // An empty directory leaves no font file to load, so get must throw lang::Error with a message
    // that carries both expected names.
    const km2test::TemporaryDirectory empty;
    Font::setFontDirectory(empty.path());
    try {
        Font::get(false, false, 12.0);
        ADD_FAILURE() << "no error without the font file";
    } catch (const lang::Error& e) {
        EXPECT_NE(e.message().find("DejaVuSans.ttf"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("fonts-dejavu-core"), std::string::npos) << e.message();
    }
    // An empty path restores the usual lookup, so the font loads again for later tests.
    Font::setFontDirectory("");
    EXPECT_GT(Font::get(false, false, 12.0).ascent(), 8.0);
}

}  // namespace
