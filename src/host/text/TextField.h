#pragma once
// The runtime's text field on the native display list, as the host uses it: the fatal-error box
// and the text the engine rasterises into bitmaps. Text is laid out with FreeType metrics of the
// host font (host::text::Font) and drawn by the overlay renderer.
//
// Geometry as the runtime has it: the field is a `width` x `height` box (100 x 100 at first) at
// (x, y); the text sits inside a 2-pixel gutter, so its lines start at (2, 2). textWidth and
// textHeight measure the laid-out text without the gutter. Lines break at "\n", "\r" and "\r\n";
// with wordWrap, also at blanks where a line would exceed width - 4 (a word longer than that is
// broken between characters).
//
// autoSize other than "none" fits the box to the text whenever the text or its layout changes:
// the height becomes textHeight + 4; without wordWrap the width becomes textWidth + 4 and the
// box keeps its left edge ("left"), its centre ("center") or its right edge ("right"). With
// wordWrap the width stays.
//
// One format covers the whole text: setting `text` applies defaultTextFormat to it, and
// setTextFormat changes it; textColor changes the colour of both. Unset format properties take the runtime's defaults
// (font "Times Roman" drawn with the host font, size 12, colour 0x000000, alignment "left").
// Fields with rotation or skew are not supported by the host renderer (positions and scales are).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/display/DisplayObject.h"
#include "host/filters/BitmapFilter.h"
#include "host/text/TextFormat.h"

namespace host::text {

class TextField : public display::DisplayObject {
public:
    // One glyph of the layout: a code point with its pen position (left end of the advance) and
    // baseline in the field's coordinates.
    struct PlacedGlyph {
        char32_t codePoint;
        double x;
        double baseline;
    };
    struct Line {
        std::size_t firstGlyph;
        std::size_t glyphCount;
        double x;         // left end of the line
        double width;     // without trailing blanks
        double baseline;
    };
    // The resolved style the whole text is drawn with.
    struct Style {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        double size = 12.0;
        std::uint32_t color = 0x000000;
    };

    TextField();
    ~TextField() override;

    const std::string& text() const noexcept { return text_; }
    void setText(std::string text);
    void appendText(const std::string& text);
    // Code points of the text.
    std::int32_t length() const noexcept;

    // A copy of the format new text gets; setting stores a copy. A null format is the runtime's
    // TypeError.
    lang::Ref<TextFormat> defaultTextFormat() const;
    void setDefaultTextFormat(const lang::Ref<TextFormat>& format);
    // The format of the text (a copy). begin/end select a range in the runtime; here the one
    // format always covers the whole text, so they are accepted and ignored.
    lang::Ref<TextFormat> getTextFormat(std::int32_t beginIndex = -1, std::int32_t endIndex = -1) const;
    void setTextFormat(const lang::Ref<TextFormat>& format, std::int32_t beginIndex = -1, std::int32_t endIndex = -1);
    std::uint32_t textColor() const noexcept;
    void setTextColor(std::uint32_t rgb);

    // The box (unscaled). Negative and NaN sizes count as 0.
    double width() const noexcept { return width_; }
    void setWidth(double value);
    double height() const noexcept { return height_; }
    geom::Rectangle localBounds() const override { return geom::Rectangle(0.0, 0.0, width_, height_); }
    void setHeight(double value);

    // "none", "left", "center" or "right"; anything else is the runtime's ArgumentError.
    const std::string& autoSize() const noexcept { return autoSize_; }
    void setAutoSize(const std::string& value);
    bool wordWrap() const noexcept { return wordWrap_; }
    void setWordWrap(bool value);
    bool multiline() const noexcept { return multiline_; }
    void setMultiline(bool value) noexcept { multiline_ = value; }
    bool selectable() const noexcept { return selectable_; }
    void setSelectable(bool value) noexcept { selectable_ = value; }
    bool embedFonts() const noexcept { return embedFonts_; }
    void setEmbedFonts(bool value) noexcept { embedFonts_ = value; }
    const std::string& antiAliasType() const noexcept { return antiAliasType_; }
    void setAntiAliasType(std::string value) { antiAliasType_ = std::move(value); }
    bool background() const noexcept { return background_; }
    void setBackground(bool value) noexcept { background_ = value; }
    std::uint32_t backgroundColor() const noexcept { return backgroundColor_; }
    void setBackgroundColor(std::uint32_t rgb) noexcept { backgroundColor_ = rgb & 0xFFFFFFu; }
    bool border() const noexcept { return border_; }
    void setBorder(bool value) noexcept { border_ = value; }
    std::uint32_t borderColor() const noexcept { return borderColor_; }
    void setBorderColor(std::uint32_t rgb) noexcept { borderColor_ = rgb & 0xFFFFFFu; }

    // The filters (a copy of the list; the filters themselves are shared). The host renderer
    // keeps them for callers that make room for them but draws no filter effect.
    const std::vector<lang::Ref<filters::BitmapFilter>>& filters() const noexcept { return filters_; }
    void setFilters(std::vector<lang::Ref<filters::BitmapFilter>> value) { filters_ = std::move(value); }

    double textWidth() const noexcept { return textWidth_; }
    double textHeight() const noexcept { return textHeight_; }
    std::int32_t numLines() const noexcept { return static_cast<std::int32_t>(lines_.size()); }

    // The layout, for the renderer.
    const Style& style() const noexcept { return style_; }
    const std::vector<PlacedGlyph>& glyphs() const noexcept { return glyphs_; }
    const std::vector<Line>& lines() const noexcept { return lines_; }

private:
    void relayout();
    void applyAutoSize();

    std::string text_;
    lang::Ref<TextFormat> defaultFormat_;
    lang::Ref<TextFormat> format_;
    double width_ = 100.0;
    double height_ = 100.0;
    std::string autoSize_ = "none";
    bool wordWrap_ = false;
    bool multiline_ = false;
    bool selectable_ = true;
    bool embedFonts_ = false;
    std::string antiAliasType_ = "normal";
    bool background_ = false;
    std::uint32_t backgroundColor_ = 0xFFFFFF;
    bool border_ = false;
    std::uint32_t borderColor_ = 0x000000;
    std::vector<lang::Ref<filters::BitmapFilter>> filters_;

    Style style_;
    std::vector<PlacedGlyph> glyphs_;
    std::vector<Line> lines_;
    double textWidth_ = 0.0;
    double textHeight_ = 0.0;
};

}  // namespace host::text
