#pragma once
// A face of the host's text rasteriser: FreeType with the DejaVu fonts, at one pixel size.
//
// Every font name maps to DejaVu Sans (its bold face for bold text; italic text uses the oblique
// face when it is installed, else the upright one): the runtime's device fonts ("_sans",
// "Verdana", ...) do not exist here and one well-hinted sans face stands in for all of them.
// The font files come from fonts-dejavu-core; a missing file is a clear lang::Error naming it.
//
// Faces and glyphs are cached for the whole process (Font::get returns the same object for the
// same face and size), so laying out and drawing the same text again allocates nothing.
// Single-threaded, like the rest of the host.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace host::text {

class Font {
public:
    // A rendered glyph: 8-bit coverage, `width` x `height`, its top-left corner at
    // (pen x + left, baseline - top).
    struct Glyph {
        std::vector<std::uint8_t> coverage;
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
        // Unhinted advance in pixels (for layout).
        double advance = 0.0;
    };

    // The face for a style at `pixelSize` pixels per em (rounded to 1/64 px, at least 1 px).
    // Throws lang::Error when the font file is missing or FreeType refuses it.
    static Font& get(bool bold, bool italic, double pixelSize);
    // The directory the DejaVu files are read from: $KM2_FONT_DIR when set, else the system's
    // DejaVu directory. Setting it (empty: back to the default) drops every cached font, so no
    // Font reference may be kept across the call (tests only).
    static const std::string& fontDirectory();
    static void setFontDirectory(std::string directory);
    // The file a style resolves to (the regular face when the styled one is not installed).
    static std::string fileFor(bool bold, bool italic);

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    double pixelSize() const noexcept { return pixelSize_; }
    // Line metrics in pixels: ascent above the baseline, descent below it (positive).
    double ascent() const noexcept { return ascent_; }
    double descent() const noexcept { return descent_; }

    // The glyph of a Unicode code point (the face's missing-glyph box for unknown ones).
    const Glyph& glyph(char32_t codePoint);
    // Horizontal kerning between two code points in pixels (0 when the face has none).
    double kerning(char32_t left, char32_t right);

    // Decodes one code point of UTF-8 at `i`, advancing `i`; malformed bytes give U+FFFD.
    static char32_t decodeUtf8(const std::string& text, std::size_t& i) noexcept;

    // A loaded font file, shared by the sizes made from it.
    struct Face;

private:
    Font(std::shared_ptr<Face> face, double pixelSize);

    void activate();

    std::shared_ptr<Face> face_;
    void* size_ = nullptr;  // this font's FT_Size on the shared face
    double pixelSize_;
    double ascent_ = 0.0;
    double descent_ = 0.0;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace host::text
