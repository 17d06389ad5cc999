/*
 * Holds the optional format properties, normalising colour and validating alignment. The
 * constructor passes color and align through their setters, so the 24-bit mask and the alignment
 * check also apply at construction. mergeFrom overlays only the properties that are set, which is
 * how a text field layers formats.
 */
#include "host/text/TextFormat.h"

#include "lang/Error.h"

namespace host::text {

TextFormat::TextFormat(std::optional<std::string> font, std::optional<double> size, std::optional<std::uint32_t> color,
                       std::optional<bool> bold, std::optional<bool> italic, std::optional<bool> underline,
                       std::optional<std::string> url, std::optional<std::string> target,
                       std::optional<std::string> align)
    : font_(std::move(font)),
      size_(size),
      bold_(bold),
      italic_(italic),
      underline_(underline),
      url_(std::move(url)),
      target_(std::move(target)) {
    // Colour is masked to 0xFFFFFF, and an unknown alignment throws ArgumentError 2008.
    setColor(color);
    setAlign(std::move(align));
}

void TextFormat::setAlign(std::optional<std::string> v) {
    // Accepts "start" and "end" besides the four constants; nullopt clears the alignment.
    if (v && *v != LEFT && *v != CENTER && *v != RIGHT && *v != JUSTIFY && *v != "start" && *v != "end") {
        throw lang::ArgumentError("Error #2008: Parameter align must be one of the accepted values.", 2008);
    }
    align_ = std::move(v);
}

void TextFormat::mergeFrom(const TextFormat& o) {
    // Properties unset in o leave this one untouched, so a merge never unsets anything.
    if (o.font_) font_ = o.font_;
    if (o.size_) size_ = o.size_;
    if (o.color_) color_ = o.color_;
    if (o.bold_) bold_ = o.bold_;
    if (o.italic_) italic_ = o.italic_;
    if (o.underline_) underline_ = o.underline_;
    if (o.url_) url_ = o.url_;
    if (o.target_) target_ = o.target_;
    if (o.align_) align_ = o.align_;
    if (o.leading_) leading_ = o.leading_;
    if (o.kerning_) kerning_ = o.kerning_;
    if (o.letterSpacing_) letterSpacing_ = o.letterSpacing_;
}

}  // namespace host::text
