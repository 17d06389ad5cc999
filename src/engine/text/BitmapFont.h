#pragma once
// A bitmap font: one texture holding every glyph picture, and a description (XML) of where
// each glyph lies in it and how it sits on a line. Lays out text inside a box (word wrap at
// blanks and tabs, explicit line breaks, kerning, optional shrinking until the text fits, and
// alignment) and adds the glyphs to a quad batch through one reusable image (fillQuadBatch,
// the text field's path) or builds a sprite of one image per glyph (createSprite).
//
// Description: the root's children `info` (face, size, smooth), `common` (lineHeight, base),
// `chars`/`char` (id, x, y, width, height, xoffset, yoffset, xadvance) and optionally
// `kernings`/`kerning` (first, second, amount). Pixel values are divided by the texture's
// scale, so everything the font holds is in points. Malformed numbers become NaN (real values)
// or 0 (codes); a size of 0 or below is traced and replaced (16, or its negation).
//
// Layout works on short-lived position records from static pools shared by all fonts: they
// are returned all at once at the end of each fill, so laying out allocates nothing once the
// pools have grown. One layout at a time (single thread).
//
// Character codes are the text's UTF-16 code units (texts are UTF-8 here). A code without a
// glyph is traced ("[Engine] Missing character: " + code) and skipped.
//
// Alignment names are HAlign's and VAlign's; any other value acts as "left" / "top".
// Lifetime: the font owns its texture (dispose disposes it); it is usable until then.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "engine/text/BitmapChar.h"
#include "engine/textures/Texture.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace engine::display {
class Image;
class QuadBatch;
class Sprite;
}  // namespace engine::display

namespace engine::text {

class CharLocation;

class BitmapFont : public lang::Object {
public:
    static constexpr std::int32_t NATIVE_SIZE = -1;
    static constexpr const char* MINI = "mini";
    static constexpr std::int32_t CHAR_SPACE = 32;
    static constexpr std::int32_t CHAR_TAB = 9;
    static constexpr std::int32_t CHAR_NEWLINE = 10;
    static constexpr std::int32_t CHAR_CARRIAGE_RETURN = 13;

    // Without texture and description: the built-in "mini" font (a new texture each time). A
    // texture without description gives a font without glyphs; a description without texture is
    // the null-reference error.
    explicit BitmapFont(lang::Ref<textures::Texture> texture = nullptr, pugi::xml_node fontXml = pugi::xml_node());
    // The description as XML text; text that is not well-formed XML is a TypeError.
    BitmapFont(lang::Ref<textures::Texture> texture, const std::string& fontXml);
    ~BitmapFont() override;

    // Disposes the font texture.
    void dispose();

    BitmapChar* getChar(std::int32_t charID) const;
    void addChar(std::int32_t charID, lang::Ref<BitmapChar> bitmapChar);
    // Appends every character code of the font (ascending) and returns `result`.
    std::vector<std::int32_t>& getCharIDs(std::vector<std::int32_t>& result) const;
    std::vector<std::int32_t> getCharIDs() const;
    // False as soon as a code unit other than blank, tab, line feed and carriage return has no
    // glyph; true for a null text.
    bool hasChars(const lang::String& text) const;

    lang::Ref<display::Sprite> createSprite(double width, double height, std::string_view text, double fontSize = -1,
                                            std::uint32_t color = 0xFFFFFF, std::string_view hAlign = "center",
                                            std::string_view vAlign = "center", bool autoScale = true,
                                            bool kerning = true);
    // Adds the glyphs of the text to the batch (which is not reset first).
    void fillQuadBatch(display::QuadBatch& quadBatch, double width, double height, std::string_view text,
                       double fontSize = -1, std::uint32_t color = 0xFFFFFF, std::string_view hAlign = "center",
                       std::string_view vAlign = "center", bool autoScale = true, bool kerning = true);

    const std::string& name() const noexcept { return mName; }
    double size() const noexcept { return mSize; }
    double lineHeight() const noexcept { return mLineHeight; }
    void setLineHeight(double value) noexcept { mLineHeight = value; }
    // The reusable image's smoothing; names TextureSmoothing does not know are the image's
    // ArgumentError.
    const lang::String& smoothing() const;
    void setSmoothing(const lang::String& value);
    double baseline() const noexcept { return mBaseline; }
    void setBaseline(double value) noexcept { mBaseline = value; }
    double offsetX() const noexcept { return mOffsetX; }
    void setOffsetX(double value) noexcept { mOffsetX = value; }
    double offsetY() const noexcept { return mOffsetY; }
    void setOffsetY(double value) noexcept { mOffsetY = value; }
    const lang::Ref<textures::Texture>& texture() const noexcept { return mTexture; }

    // Drops the layout's pooled records and vectors (tests).
    static void resetPools();

private:
    void parseFontXml(const pugi::xml_node& fontXml);
    std::vector<CharLocation*>* arrangeChars(double width, double height, std::string_view text, double fontSize,
                                             std::string_view hAlign, std::string_view vAlign, bool autoScale,
                                             bool kerning);

    lang::Ref<textures::Texture> mTexture;
    std::unordered_map<std::int32_t, lang::Ref<BitmapChar>> mChars;
    std::string mName = "unknown";
    double mSize = 14;
    double mLineHeight = 14;
    double mBaseline = 14;
    double mOffsetX = 0;
    double mOffsetY = 0;
    lang::Ref<display::Image> mHelperImage;

    // The lines of the layout in progress.
    static std::vector<std::vector<CharLocation*>*> sLines;
    // The text of the layout in progress as UTF-16 code units.
    static std::u16string sCodeUnits;
};

}  // namespace engine::text
