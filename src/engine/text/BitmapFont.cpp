/*
 * Lays out text with a bitmap font described by XML. parseFontXml turns each char element into a
 * BitmapChar over a region of the font texture and attaches kerning pairs. arrangeChars converts
 * the text to UTF-16 units, wraps it into lines inside a box (shrinking the size when autoScale is
 * set), aligns the lines and returns pooled CharLocation records. createSprite and fillQuadBatch
 * consume those records and then call CharLocation::rechargePool; any other caller of arrangeChars
 * must do the same. The line list and code-unit buffer are statics shared by every font.
 */
#include "engine/text/BitmapFont.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/display/Image.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/text/MiniBitmapFont.h"
#include "engine/textures/TextureSmoothing.h"
#include "engine/utils/cleanMasterString.h"
#include "host/geom/Rectangle.h"
#include "host/trace.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::text {

using lang::Ref;

// A glyph placed by a layout: its glyph, its scale and its position (NaN until set).
class CharLocation {
public:
    explicit CharLocation(BitmapChar* glyph) { reset(glyph); }

    CharLocation* reset(BitmapChar* glyph) noexcept {
        char_ = glyph;
        return this;
    }

    // The glyph lives in its font, which outlives the layout that placed it.
    BitmapChar* char_ = nullptr;
    double scale = std::numeric_limits<double>::quiet_NaN();
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = std::numeric_limits<double>::quiet_NaN();

    using Vector = std::vector<CharLocation*>;

    // Takes a free record or makes one, keeps ownership in the loan list and hands out a raw
    // pointer that stays valid until clearPools. Only the glyph is reset here; the layout sets
    // position and scale.
    static CharLocation* instanceFromPool(BitmapChar* glyph) {
        std::unique_ptr<CharLocation> instance;
        if (sInstancePool.empty()) {
            instance = std::make_unique<CharLocation>(glyph);
        } else {
            instance = std::move(sInstancePool.back());
            sInstancePool.pop_back();
            instance->reset(glyph);
        }
        CharLocation* result = instance.get();
        sInstanceLoan.push_back(std::move(instance));
        return result;
    }

    // Line vectors use the same loan scheme, and each one is cleared before it is handed out.
    static Vector* vectorFromPool() {
        std::unique_ptr<Vector> vector;
        if (sVectorPool.empty()) {
            vector = std::make_unique<Vector>();
        } else {
            vector = std::move(sVectorPool.back());
            sVectorPool.pop_back();
        }
        vector->clear();
        Vector* result = vector.get();
        sVectorLoan.push_back(std::move(vector));
        return result;
    }

    // Returns everything on loan, whoever took it.
    static void rechargePool() {
        // Moves every loaned record back with its glyph cleared, then every loaned vector,
        // emptied; pointers handed out earlier will be reused by later layouts.
        while (!sInstanceLoan.empty()) {
            sInstanceLoan.back()->char_ = nullptr;
            sInstancePool.push_back(std::move(sInstanceLoan.back()));
            sInstanceLoan.pop_back();
        }
        while (!sVectorLoan.empty()) {
            sVectorLoan.back()->clear();
            sVectorPool.push_back(std::move(sVectorLoan.back()));
            sVectorLoan.pop_back();
        }
    }

    // Destroys pooled and loaned objects alike, so pointers still held from arrangeChars no longer
    // refer to live objects.
    static void clearPools() {
        sInstancePool.clear();
        sVectorPool.clear();
        sInstanceLoan.clear();
        sVectorLoan.clear();
    }

private:
    static inline std::vector<std::unique_ptr<CharLocation>> sInstancePool;
    static inline std::vector<std::unique_ptr<Vector>> sVectorPool;
    static inline std::vector<std::unique_ptr<CharLocation>> sInstanceLoan;
    static inline std::vector<std::unique_ptr<Vector>> sVectorLoan;
};

// Lines of the current layout; each entry is a loaned vector.
std::vector<std::vector<CharLocation*>*> BitmapFont::sLines;
std::u16string BitmapFont::sCodeUnits;

namespace {

double realAttribute(const pugi::xml_node& node, const char* name) {
    return lang::parseFloat(node.attribute(name).value());
}

// Parsed as a float first and then converted with toInt32, so "65.0" still gives 65.
std::int32_t intAttribute(const pugi::xml_node& node, const char* name) {
    return lang::toInt32(lang::parseFloat(node.attribute(name).value()));
}

// UTF-8 to UTF-16 code units into `out` (reused, so steady-state layouts do not allocate).
// Malformed bytes become U+FFFD.
void toCodeUnits(std::string_view text, std::u16string& out) {
    // Decodes one sequence per iteration. The lead byte gives the number of continuation bytes and
    // the smallest code point that length may encode; any failure consumes only the lead byte and
    // emits U+FFFD.
    out.clear();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (c < 0x80) {
            cp = c;
        } else {
            std::size_t extra = 0;
            char32_t min = 0;
            if ((c & 0xE0) == 0xC0) {
                extra = 1, cp = c & 0x1F, min = 0x80;
            } else if ((c & 0xF0) == 0xE0) {
                extra = 2, cp = c & 0x0F, min = 0x800;
            } else if ((c & 0xF8) == 0xF0) {
                extra = 3, cp = c & 0x07, min = 0x10000;
            }
            bool valid = extra > 0;
            if (valid) {
                for (std::size_t k = 1; k <= extra; ++k) {
                    // A sequence cut off by the end of the text, or a byte not of the form
                    // 10xxxxxx, makes it invalid.
                    if (i + k >= n) {
                        valid = false;
                        break;
                    }
                    const unsigned char d = static_cast<unsigned char>(text[i + k]);
                    if ((d & 0xC0) != 0x80) {
                        valid = false;
                        break;
                    }
                    cp = (cp << 6) | (d & 0x3F);
                }
            }
            // Overlong forms are rejected, as are values past U+10FFFF and surrogates. For
            // example, C0 80 decodes to 0, which is below the minimum 0x80, so it becomes U+FFFD
            // and advances one byte.
            if (valid && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                length = extra + 1;
            } else {
                cp = 0xFFFD;
            }
        }
        // U+1F600 minus 0x10000 is 0xF600, which gives high 0xD800 + 0x3D = 0xD83D and low 0xDC00
        // + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
}

}  // namespace

// With neither a texture nor XML, the built-in MiniBitmapFont is used; with a texture but no XML,
// the font has no glyphs.
BitmapFont::BitmapFont(Ref<textures::Texture> texture, pugi::xml_node fontXml) {
    if (!texture && !fontXml) {
        texture = MiniBitmapFont::texture();
        fontXml = MiniBitmapFont::xml();
    }
    mTexture = std::move(texture);
    // The helper image must exist before parsing, because parseFontXml may call setSmoothing,
    // which writes to it.
    mHelperImage = lang::make<display::Image>(mTexture);
    if (fontXml) parseFontXml(fontXml);
}

// A malformed document throws TypeError 1090 before any member is set.
BitmapFont::BitmapFont(Ref<textures::Texture> texture, const std::string& fontXml) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(fontXml.data(), fontXml.size(), pugi::parse_default);
    if (!parsed) throw lang::TypeError("Error #1090: XML parser failure: element is malformed.", 1090);
    mTexture = std::move(texture);
    mHelperImage = lang::make<display::Image>(mTexture);
    parseFontXml(document.document_element());
}

BitmapFont::~BitmapFont() = default;

void BitmapFont::dispose() {
    if (mTexture) mTexture->dispose();
}

void BitmapFont::parseFontXml(const pugi::xml_node& fontXml) {
    // Reading the description needs the texture's scale.
    const double scale = mTexture->scale();
    // Glyph regions are offset by the texture frame's origin when there is a frame.
    const host::geom::Rectangle* frame = mTexture->frame();
    const double originX = frame ? frame->x : 0.0;
    const double originY = frame ? frame->y : 0.0;

    const pugi::xml_node info = fontXml.child("info");
    const pugi::xml_node common = fontXml.child("common");
    mName = utils::cleanMasterString(lang::String(std::string(info.attribute("face").value())));
    // File values are divided by the texture scale: size 64 on a scale-2 texture gives 32.
    mSize = realAttribute(info, "size") / scale;
    mLineHeight = realAttribute(common, "lineHeight") / scale;
    mBaseline = realAttribute(common, "base") / scale;

    if (std::string_view(info.attribute("smooth").value()) == "0") {
        setSmoothing(lang::String(std::string(textures::TextureSmoothing::NONE)));
    }
    // A size of 0 falls back to 16, and a negative size is made positive (-24 becomes 24).
    if (mSize <= 0) {
        host::trace("[Engine] Warning: invalid font size in '" + mName + "' font.");
        mSize = mSize == 0.0 ? 16.0 : -mSize;
    }

    for (const pugi::xml_node& charElement : fontXml.child("chars").children("char")) {
        const std::int32_t id = intAttribute(charElement, "id");
        const double xOffset = realAttribute(charElement, "xoffset") / scale;
        const double yOffset = realAttribute(charElement, "yoffset") / scale;
        const double xAdvance = realAttribute(charElement, "xadvance") / scale;
        const host::geom::Rectangle region(originX + realAttribute(charElement, "x") / scale,
                                           originY + realAttribute(charElement, "y") / scale,
                                           realAttribute(charElement, "width") / scale,
                                           realAttribute(charElement, "height") / scale);
        Ref<textures::Texture> texture = textures::Texture::fromTexture(mTexture, &region, nullptr, false);
        addChar(id, lang::make<BitmapChar>(id, std::move(texture), xOffset, yOffset, xAdvance));
    }

    for (const pugi::xml_node& kerning : fontXml.child("kernings").children("kerning")) {
        const std::int32_t first = intAttribute(kerning, "first");
        const std::int32_t second = intAttribute(kerning, "second");
        const double amount = realAttribute(kerning, "amount") / scale;
        // The pair is stored on the second character, keyed by the first, matching the layout's
        // lookup of the previous code. Pairs whose second character has no glyph are dropped.
        if (BitmapChar* glyph = getChar(second)) glyph->addKerning(first, amount);
    }
}

BitmapChar* BitmapFont::getChar(std::int32_t charID) const {
    const auto it = mChars.find(charID);
    return it == mChars.end() ? nullptr : it->second.get();
}

// A later char with the same id replaces the earlier glyph.
void BitmapFont::addChar(std::int32_t charID, Ref<BitmapChar> bitmapChar) { mChars[charID] = std::move(bitmapChar); }

// Appends after whatever result already holds and sorts only the appended part.
std::vector<std::int32_t>& BitmapFont::getCharIDs(std::vector<std::int32_t>& result) const {
    const std::size_t start = result.size();
    for (const auto& entry : mChars) result.push_back(entry.first);
    std::sort(result.begin() + static_cast<std::ptrdiff_t>(start), result.end());
    return result;
}

std::vector<std::int32_t> BitmapFont::getCharIDs() const {
    std::vector<std::int32_t> result;
    return getCharIDs(result);
}

// Null text counts as drawable, and blanks and line breaks need no glyph. Each UTF-16 unit is
// looked up on its own, so a character above U+FFFF is checked as two surrogate codes.
bool BitmapFont::hasChars(const lang::String& text) const {
    if (text.isNull()) return true;
    toCodeUnits(text.str(), sCodeUnits);
    for (const char16_t unit : sCodeUnits) {
        const std::int32_t code = unit;
        if (code != CHAR_SPACE && code != CHAR_TAB && code != CHAR_NEWLINE && code != CHAR_CARRIAGE_RETURN &&
            !getChar(code)) {
            return false;
        }
    }
    return true;
}

const lang::String& BitmapFont::smoothing() const { return mHelperImage->smoothing(); }

void BitmapFont::setSmoothing(const lang::String& value) { mHelperImage->setSmoothing(value); }

// Each placed glyph becomes a new Image; after all are added, the records go back to the pool.
Ref<display::Sprite> BitmapFont::createSprite(double width, double height, std::string_view text, double fontSize,
                                              std::uint32_t color, std::string_view hAlign, std::string_view vAlign,
                                              bool autoScale, bool kerning) {
    const std::vector<CharLocation*>& locations =
        *arrangeChars(width, height, text, fontSize, hAlign, vAlign, autoScale, kerning);
    const Ref<display::Sprite> sprite = lang::make<display::Sprite>();
    for (CharLocation* location : locations) {
        const Ref<display::Image> image = location->char_->createImage();
        image->setX(location->x);
        image->setY(location->y);
        image->setScaleY(location->scale);
        image->setScaleX(location->scale);
        image->setColor(color);
        sprite->addChild(image);
    }
    CharLocation::rechargePool();
    return sprite;
}

// One helper image serves every glyph: its texture, size, position and scale are set again before
// each addImage, while the colour is set once.
void BitmapFont::fillQuadBatch(display::QuadBatch& quadBatch, double width, double height, std::string_view text,
                               double fontSize, std::uint32_t color, std::string_view hAlign,
                               std::string_view vAlign, bool autoScale, bool kerning) {
    const std::vector<CharLocation*>& locations =
        *arrangeChars(width, height, text, fontSize, hAlign, vAlign, autoScale, kerning);
    display::Image& image = *mHelperImage;
    image.setColor(color);
    for (CharLocation* location : locations) {
        image.setTexture(location->char_->texture());
        image.readjustSize();
        image.setX(location->x);
        image.setY(location->y);
        image.setScaleY(location->scale);
        image.setScaleX(location->scale);
        quadBatch.addImage(image, 1.0, nullptr, nullptr);
    }
    CharLocation::rechargePool();
}

std::vector<CharLocation*>* BitmapFont::arrangeChars(double width, double height, std::string_view text,
                                                     double fontSize, std::string_view hAlign,
                                                     std::string_view vAlign, bool autoScale, bool kerning) {
    // Empty text yields an empty pooled vector and leaves sLines untouched.
    if (text.empty()) return CharLocation::vectorFromPool();
    // A negative size is a multiple of the font's own size: -2 with mSize 16 gives 32.
    if (fontSize < 0) fontSize *= -mSize;

    toCodeUnits(text, sCodeUnits);
    const std::int32_t textLength = static_cast<std::int32_t>(sCodeUnits.size());

    double scale = 1.0;
    double boxWidth = 0.0;
    double boxHeight = 0.0;
    double lineTop = 0.0;
    // Each attempt lays out the whole text again. With autoScale, a failed attempt lowers fontSize
    // by 1 while it is above 3, and records from failed attempts stay on loan.
    for (;;) {
        sLines.clear();
        // Layout runs in font units: a 200x100 box at fontSize 32 with mSize 16 gives scale 2 and
        // a 100x50 box.
        scale = fontSize / mSize;
        boxWidth = width / scale;
        boxHeight = height / scale;
        bool done = false;

        // If not even one line fits, done stays false, so autoScale retries at a smaller size.
        if (mLineHeight <= boxHeight) {
            std::int32_t breakAt = -1;
            // Records of the line up to and including the blank at breakAt.
            std::size_t recordsAtBreak = 0;
            std::int32_t previousCode = -1;
            double penX = 0.0;
            lineTop = 0.0;
            CharLocation::Vector* line = CharLocation::vectorFromPool();

            for (std::int32_t i = 0; i < textLength; ++i) {
                bool endLine = false;
                const std::int32_t charID = sCodeUnits[static_cast<std::size_t>(i)];
                BitmapChar* glyph = getChar(charID);

                if (charID == CHAR_NEWLINE || charID == CHAR_CARRIAGE_RETURN) {
                    endLine = true;
                } else if (!glyph) {
                    host::trace("[Engine] Missing character: " + lang::str(charID));
                } else {
                    // Only space and tab with glyphs of their own mark break opportunities.
                    if (charID == CHAR_SPACE || charID == CHAR_TAB) breakAt = i;
                    if (kerning) penX += glyph->getKerning(previousCode);
                    CharLocation* location = CharLocation::instanceFromPool(glyph);
                    location->x = penX + glyph->xOffset();
                    location->y = lineTop + glyph->yOffset();
                    line->push_back(location);
                    if (breakAt == i) recordsAtBreak = line->size();
                    penX += glyph->xAdvance();
                    previousCode = charID;

                    // Overflow is judged by the glyph's right edge, not by the pen.
                    if (location->x + glyph->width() > boxWidth) {
                        // No break opportunity on this line: try a smaller size instead.
                        if (autoScale && breakAt == -1) break;
                        // Characters after the break (or the overflowing one) go to the next
                        // line. Counting records, not text positions, keeps characters without
                        // glyph from making the count reach before the break.
                        std::int32_t dropCount = 1;
                        std::size_t dropRecords = 1;
                        if (breakAt != -1) {
                            dropCount = i - breakAt;
                            dropRecords = line->size() - recordsAtBreak;
                        }
                        // Example: in "ab cd" the break is at index 2 and 'd' overflows at i = 4.
                        // Two records are dropped, i goes back to 2 and the loop resumes with 'c'
                        // on a new line.
                        line->resize(line->size() - std::min(dropRecords, line->size()));
                        // An empty line means one glyph is wider than the box, so the attempt
                        // stops.
                        if (line->empty()) break;
                        i -= dropCount;
                        endLine = true;
                    }
                }

                // Reaching the last code unit closes the text, even when it is a newline.
                if (i == textLength - 1) {
                    sLines.push_back(line);
                    done = true;
                } else if (endLine) {
                    sLines.push_back(line);
                    // The blank at which the line broke does not end it.
                    if (breakAt == i && !line->empty()) line->pop_back();
                    // A new line opens only if its full height fits. Otherwise done stays false,
                    // and without autoScale the rest of the text is dropped.
                    if (lineTop + 2 * mLineHeight <= boxHeight) {
                        line = CharLocation::vectorFromPool();
                        penX = 0.0;
                        lineTop += mLineHeight;
                        breakAt = -1;
                        previousCode = -1;
                    } else {
                        break;
                    }
                }
            }
        }

        if (autoScale && !done && fontSize > 3) {
            fontSize -= 1;
        } else {
            break;
        }
    }

    CharLocation::Vector* placed = CharLocation::vectorFromPool();
    const double textBottom = lineTop + mLineHeight;
    std::int32_t yOffset = 0;
    if (vAlign == "bottom") {
        // Offsets are truncated: a 100-unit box with text ending at 40 gives 60 for bottom and 30
        // for center.
        yOffset = lang::toInt32(boxHeight - textBottom);
    } else if (vAlign == "center") {
        yOffset = lang::toInt32((boxHeight - textBottom) * 0.5);
    }

    for (CharLocation::Vector* line : sLines) {
        if (line->empty()) continue;
        const CharLocation& last = *line->back();
        // Undoing the last glyph's xOffset and adding its advance gives the pen's end, the line's
        // right edge.
        const double lineRight = last.x - last.char_->xOffset() + last.char_->xAdvance();
        std::int32_t xOffset = 0;
        if (hAlign == "right") {
            xOffset = lang::toInt32(boxWidth - lineRight);
        } else if (hAlign == "center") {
            xOffset = lang::toInt32((boxWidth - lineRight) * 0.5);
        }
        for (CharLocation* location : *line) {
            // Aligned positions plus the font's offsets are scaled back into the caller's units.
            location->x = scale * ((xOffset + location->x) + mOffsetX);
            location->y = scale * ((yOffset + location->y) + mOffsetY);
            location->scale = scale;
            // Glyphs with zero width or height take part in layout but are not returned.
            if (location->char_->width() > 0 && location->char_->height() > 0) placed->push_back(location);
        }
    }
    return placed;
}

void BitmapFont::resetPools() {
    sLines.clear();
    CharLocation::clearPools();
}

}  // namespace engine::text
