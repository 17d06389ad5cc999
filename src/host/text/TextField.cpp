/*
 * Keeps one text field's format state and lays its text out into positioned glyphs and lines.
 * Every setter that can change the text, the format, the wrap width or the box ends in relayout.
 * relayout turns the single format into a Style and places each code point with Font advances. It
 * then calls applyAutoSize before positioning the lines, so alignment uses the fitted width.
 * defaultFormat_ reaches format_ only when setText replaces the text; appendText keeps the current
 * format.
 */
#include "host/text/TextField.h"

#include <algorithm>
#include <cmath>

#include "host/text/Font.h"
#include "lang/Error.h"

namespace host::text {

namespace {

// Padding in pixels on every side between the box edge and the text; width and height each reserve
// twice this.
constexpr double kGutter = 2.0;

bool isBlank(char32_t c) {
    // U+00A0 counts as blank, so wrapping may break at a no-break space, and a trailing one is
    // left out of the line width.
    return c == U' ' || c == U'\t' || c == 0xA0;
}

double sanitizeSize(double v) {
    // A comparison with NaN is false, so NaN falls to 0 like a negative value.
    return v > 0.0 ? v : 0.0;  // NaN and negatives
}

}  // namespace

TextField::TextField() : defaultFormat_(lang::make<TextFormat>()), format_(lang::make<TextFormat>()) {
    // The runtime's defaults for a new field.
    defaultFormat_->setFont("Times Roman");
    defaultFormat_->setSize(12.0);
    defaultFormat_->setColor(0x000000);
    defaultFormat_->setBold(false);
    defaultFormat_->setItalic(false);
    defaultFormat_->setUnderline(false);
    defaultFormat_->setAlign(std::string(TextFormat::LEFT));
    defaultFormat_->setLeading(0.0);
    defaultFormat_->setKerning(false);
    defaultFormat_->setLetterSpacing(0.0);
    // format_ starts as a full copy of the defaults, so every property is set before the first
    // relayout.
    format_->mergeFrom(*defaultFormat_);
    relayout();
}

TextField::~TextField() = default;

void TextField::setText(std::string text) {
    text_ = std::move(text);
    // Replacing the text drops any setTextFormat changes, because the format is rebuilt from
    // defaultFormat_.
    format_ = lang::make<TextFormat>();
    format_->mergeFrom(*defaultFormat_);
    relayout();
}

void TextField::appendText(const std::string& text) {
    text_ += text;
    relayout();
}

std::int32_t TextField::length() const noexcept {
    // Counts code points, not bytes: "é", which is two UTF-8 bytes, counts 1.
    std::int32_t n = 0;
    for (std::size_t i = 0; i < text_.size();) {
        Font::decodeUtf8(text_, i);
        ++n;
    }
    return n;
}

lang::Ref<TextFormat> TextField::defaultTextFormat() const {
    auto copy = lang::make<TextFormat>();
    copy->mergeFrom(*defaultFormat_);
    return copy;
}

void TextField::setDefaultTextFormat(const lang::Ref<TextFormat>& format) {
    if (!format) throw lang::TypeError("Error #2007: Parameter format must be non-null.", 2007);
    // Unset properties keep the field's defaults.
    defaultFormat_->mergeFrom(*format);
}

lang::Ref<TextFormat> TextField::getTextFormat(std::int32_t, std::int32_t) const {
    auto copy = lang::make<TextFormat>();
    copy->mergeFrom(*format_);
    return copy;
}

void TextField::setTextFormat(const lang::Ref<TextFormat>& format, std::int32_t, std::int32_t) {
    if (!format) throw lang::TypeError("Error #2007: Parameter format must be non-null.", 2007);
    format_->mergeFrom(*format);
    relayout();
}

std::uint32_t TextField::textColor() const noexcept {
    return format_->color().value_or(0);
}

void TextField::setTextColor(std::uint32_t rgb) {
    // Colours the text there is and the text to come.
    format_->setColor(rgb);
    defaultFormat_->setColor(rgb);
    // Colour does not affect layout, so style_ is updated directly instead of running relayout.
    style_.color = rgb & 0xFFFFFFu;
}

void TextField::setWidth(double value) {
    width_ = sanitizeSize(value);
    relayout();
}

void TextField::setHeight(double value) {
    height_ = sanitizeSize(value);
    // Height only matters to layout under autoSize; there relayout refits it, so the value just
    // set is replaced by textHeight + 4.
    if (autoSize_ != "none") relayout();
}

void TextField::setAutoSize(const std::string& value) {
    if (value != "none" && value != "left" && value != "center" && value != "right") {
        throw lang::ArgumentError("Error #2008: Parameter autoSize must be one of the accepted values.", 2008);
    }
    autoSize_ = value;
    relayout();
}

void TextField::setWordWrap(bool value) {
    wordWrap_ = value;
    relayout();
}

void TextField::relayout() {
    const TextFormat& f = *format_;
    style_.bold = f.bold().value_or(false);
    style_.italic = f.italic().value_or(false);
    style_.underline = f.underline().value_or(false);
    style_.size = f.size().value_or(12.0);
    // The negated test also catches NaN: any size that is not at least 1 becomes 1 px.
    if (!(style_.size >= 1.0)) style_.size = 1.0;
    style_.color = f.color().value_or(0);
    const double leading = f.leading().value_or(0.0);
    const double letterSpacing = f.letterSpacing().value_or(0.0);
    const bool kerning = f.kerning().value_or(false);
    const std::string align = f.align().value_or(TextFormat::LEFT);

    glyphs_.clear();
    lines_.clear();
    textWidth_ = 0.0;
    textHeight_ = 0.0;
    // Empty text has no lines, so textWidth and textHeight are 0, and under autoSize the height
    // becomes 4.
    if (text_.empty()) {
        applyAutoSize();
        return;
    }

    Font& font = Font::get(style_.bold, style_.italic, style_.size);
    // The wrap width: the default box of 100 gives 96. Below 4 it is negative, and wrapping then
    // puts one character on each line.
    const double avail = width_ - 2 * kGutter;

    // Lines are built with pen positions relative to the line start; alignment comes last, when
    // the final width is known.
    std::size_t lineStart = 0;
    double pen = 0.0;
    double contentEnd = 0.0;
    char32_t previous = 0;
    // Width is contentEnd, so trailing blanks do not count. Resetting `previous` stops kerning
    // from reaching across a line break.
    auto endLine = [&] {
        lines_.push_back(Line{lineStart, glyphs_.size() - lineStart, 0.0, contentEnd, 0.0});
        textWidth_ = std::max(textWidth_, contentEnd);
        lineStart = glyphs_.size();
        pen = 0.0;
        contentEnd = 0.0;
        previous = 0;
    };
    auto advanceOf = [&](char32_t c) {
        double a = font.glyph(c).advance + letterSpacing;
        if (kerning && previous) a += font.kerning(previous, c);
        return a;
    };
    auto place = [&](char32_t c) {
        const double a = advanceOf(c);
        glyphs_.push_back(PlacedGlyph{c, pen, 0.0});
        pen += a;
        // For the line "ab  ", the line width ends after "b".
        if (!isBlank(c)) contentEnd = pen;
        previous = c;
    };

    std::vector<char32_t> word;
    std::size_t i = 0;
    while (i < text_.size()) {
        char32_t c = Font::decodeUtf8(text_, i);
        if (c == U'\r' || c == U'\n') {
            // "\r\n" is consumed as one break, while each lone "\r" or "\n" ends a line, so
            // "a\n\nb" gives three lines with an empty middle one.
            if (c == U'\r' && i < text_.size() && text_[i] == '\n') ++i;
            endLine();
            continue;
        }
        // A blank is placed even past the wrap width; it never forces a wrap itself.
        if (isBlank(c)) {
            place(c);
            continue;
        }
        // A word: the run of non-blank characters from here.
        word.clear();
        word.push_back(c);
        while (i < text_.size()) {
            std::size_t j = i;
            const char32_t d = Font::decodeUtf8(text_, j);
            if (d == U'\r' || d == U'\n' || isBlank(d)) break;
            word.push_back(d);
            i = j;
        }
        // Measures the word with the same advance rule as place, kerning from the glyph before it,
        // so the measured width matches what placing it would give.
        if (wordWrap_) {
            double w = 0.0;
            char32_t p = previous;
            for (char32_t d : word) {
                w += font.glyph(d).advance + letterSpacing;
                if (kerning && p) w += font.kerning(p, d);
                p = d;
            }
            // Wraps only when the line already holds a glyph, so wrapping never leaves an empty
            // line. The blank before the word stays as a trailing blank on the earlier line.
            if (glyphs_.size() > lineStart && pen + w > avail) endLine();
            // For example, with avail 96 and a word 150 px wide, the word is split across lines
            // character by character, each line keeping at least one character.
            if (w > avail) {
                // Longer than a whole line: break between characters.
                for (char32_t d : word) {
                    if (glyphs_.size() > lineStart && pen + advanceOf(d) > avail) endLine();
                    place(d);
                }
                continue;
            }
        }
        for (char32_t d : word) place(d);
    }
    // The last line is always closed, so non-empty text has at least one line, and text ending in
    // "\n" gets an empty last line.
    endLine();

    const double lineHeight = font.ascent() + font.descent();
    const std::size_t n = lines_.size();
    // n is at least 1 here, so n - 1 cannot wrap around. For example, 3 lines of height 14 with
    // leading 2 give 3*14 + 2*2 = 46.
    textHeight_ = static_cast<double>(n) * lineHeight + static_cast<double>(n - 1) * leading;
    applyAutoSize();

    const double room = width_ - 2 * kGutter;
    for (std::size_t k = 0; k < n; ++k) {
        Line& line = lines_[k];
        double x = kGutter;
        if (align == TextFormat::CENTER) {
            x += (room - line.width) * 0.5;
        } else if (align == TextFormat::RIGHT || align == "end") {
            // A line wider than the room gets a negative offset, so right- or centre-aligned text
            // starts left of the gutter.
            x += room - line.width;
        }
        line.x = x;
        // The first baseline sits one ascent below the top gutter, and each later line is
        // lineHeight + leading lower.
        line.baseline = kGutter + font.ascent() + static_cast<double>(k) * (lineHeight + leading);
        for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            // Pen positions were relative to the line start; adding x puts them in field
            // coordinates.
            glyphs_[g].x += x;
            glyphs_[g].baseline = line.baseline;
        }
    }
}

void TextField::applyAutoSize() {
    if (autoSize_ == "none") return;
    // For example, with autoSize "center", width 100 and textWidth 40, fitted is 44 and x moves by
    // 28, so the centre stays at the old x + 50.
    height_ = textHeight_ + 2 * kGutter;
    if (wordWrap_) return;
    const double fitted = textWidth_ + 2 * kGutter;
    if (autoSize_ == "center") {
        setX(x() + (width_ - fitted) * 0.5);
    } else if (autoSize_ == "right") {
        setX(x() + (width_ - fitted));
    }
    width_ = fitted;
}

}  // namespace host::text
