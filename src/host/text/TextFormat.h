#pragma once
// The runtime's character and paragraph format. Every property may be unset (null): a format
// applied to a text field changes only the properties it sets.
//
// align: "left", "center", "right" or "justify" (TextFormatAlign); justify is laid out as left.

#include <cstdint>
#include <optional>
#include <string>

#include "lang/Object.h"

namespace host::text {

class TextFormat : public lang::Object {
public:
    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";
    static constexpr const char* JUSTIFY = "justify";

    TextFormat() = default;
    TextFormat(std::optional<std::string> font, std::optional<double> size = std::nullopt,
               std::optional<std::uint32_t> color = std::nullopt, std::optional<bool> bold = std::nullopt,
               std::optional<bool> italic = std::nullopt, std::optional<bool> underline = std::nullopt,
               std::optional<std::string> url = std::nullopt, std::optional<std::string> target = std::nullopt,
               std::optional<std::string> align = std::nullopt);

    const std::optional<std::string>& font() const noexcept { return font_; }
    void setFont(std::optional<std::string> v) { font_ = std::move(v); }
    const std::optional<double>& size() const noexcept { return size_; }
    void setSize(std::optional<double> v) noexcept { size_ = v; }
    const std::optional<std::uint32_t>& color() const noexcept { return color_; }
    void setColor(std::optional<std::uint32_t> v) noexcept { color_ = v ? std::optional<std::uint32_t>(*v & 0xFFFFFFu) : v; }
    const std::optional<bool>& bold() const noexcept { return bold_; }
    void setBold(std::optional<bool> v) noexcept { bold_ = v; }
    const std::optional<bool>& italic() const noexcept { return italic_; }
    void setItalic(std::optional<bool> v) noexcept { italic_ = v; }
    const std::optional<bool>& underline() const noexcept { return underline_; }
    void setUnderline(std::optional<bool> v) noexcept { underline_ = v; }
    const std::optional<std::string>& url() const noexcept { return url_; }
    void setUrl(std::optional<std::string> v) { url_ = std::move(v); }
    const std::optional<std::string>& target() const noexcept { return target_; }
    void setTarget(std::optional<std::string> v) { target_ = std::move(v); }
    // Throws the runtime's ArgumentError for a name that is not one of the four alignments.
    const std::optional<std::string>& align() const noexcept { return align_; }
    void setAlign(std::optional<std::string> v);
    // Extra pixels between lines.
    const std::optional<double>& leading() const noexcept { return leading_; }
    void setLeading(std::optional<double> v) noexcept { leading_ = v; }
    const std::optional<bool>& kerning() const noexcept { return kerning_; }
    void setKerning(std::optional<bool> v) noexcept { kerning_ = v; }
    // Extra pixels after every character.
    const std::optional<double>& letterSpacing() const noexcept { return letterSpacing_; }
    void setLetterSpacing(std::optional<double> v) noexcept { letterSpacing_ = v; }

    // Sets on this format every property that `other` sets.
    void mergeFrom(const TextFormat& other);

private:
    std::optional<std::string> font_;
    std::optional<double> size_;
    std::optional<std::uint32_t> color_;
    std::optional<bool> bold_;
    std::optional<bool> italic_;
    std::optional<bool> underline_;
    std::optional<std::string> url_;
    std::optional<std::string> target_;
    std::optional<std::string> align_;
    std::optional<double> leading_;
    std::optional<bool> kerning_;
    std::optional<double> letterSpacing_;
};

}  // namespace host::text
