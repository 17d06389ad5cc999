/*
 * Loads DejaVu Sans faces through FreeType and hands out one shared Font per style and pixel size.
 * A process-wide Registry owns the FreeType library, one Face per file path and one Font per
 * (bold, italic, size in 1/64 px) key. Fonts share a Face but each has its own FT_Size, and
 * activate() switches the face to that size before any size-dependent call. Each glyph is rendered
 * once into 8-bit coverage and cached per code point.
 */
#include "host/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <cmath>
#include <cstdlib>
#include <map>
#include <sys/stat.h>
#include <tuple>

#include "lang/Error.h"

namespace host::text {

// active records which Font's size the FreeType face is set to, so activate() can skip
// FT_Activate_Size when that size is already active.
struct Font::Face {
    FT_Face face = nullptr;
    FT_Size active = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

const char* const kDefaultDirectory = "/usr/share/fonts/truetype/dejavu";

struct Registry {
    FT_Library library = nullptr;
    std::string directory;
    std::map<std::string, std::shared_ptr<Font::Face>> faces;
    // (bold, italic, size in 1/64 px) -> font
    std::map<std::tuple<bool, bool, long>, std::unique_ptr<Font>> fonts;

    Registry() {
        const char* env = std::getenv("KM2_FONT_DIR");
        // An empty KM2_FONT_DIR counts as unset.
        directory = env && *env ? env : kDefaultDirectory;
    }
    // Fonts go first, then faces, then the library, because each FreeType object must be released
    // before the object it was made from.
    ~Registry() {
        fonts.clear();
        faces.clear();
        if (library) FT_Done_FreeType(library);
    }
    // The library is initialised only when the first face is opened; a failed initialisation
    // leaves it null, so a later call tries again.
    FT_Library lib() {
        if (!library && FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            throw lang::Error("FreeType could not be initialised");
        }
        return library;
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

const std::string& Font::fontDirectory() {
    return registry().directory;
}

// Drops every cached Font and Face, so Font references obtained from get() before this call must
// not be used after it; an empty directory selects the default.
void Font::setFontDirectory(std::string directory) {
    Registry& r = registry();
    r.fonts.clear();
    r.faces.clear();
    r.directory = directory.empty() ? std::string(kDefaultDirectory) : std::move(directory);
}

// Falls back when the styled file is missing: bold italic falls back to bold, and any style then
// falls back to the regular file, which is returned even if it is missing too (get() reports
// that).
std::string Font::fileFor(bool bold, bool italic) {
    const std::string& dir = fontDirectory();
    const char* styled = bold && italic ? "DejaVuSans-BoldOblique.ttf"
                         : bold         ? "DejaVuSans-Bold.ttf"
                         : italic       ? "DejaVuSans-Oblique.ttf"
                                        : "DejaVuSans.ttf";
    std::string path = dir + "/" + styled;
    if (fileExists(path)) return path;
    if (bold && italic && fileExists(dir + "/DejaVuSans-Bold.ttf")) return dir + "/DejaVuSans-Bold.ttf";
    return dir + "/DejaVuSans.ttf";
}

Font& Font::get(bool bold, bool italic, double pixelSize) {
    // The negated test also sends NaN to 1; sizes are clamped to 1..2048 px and rounded to 1/64
    // px, so 12.3 px becomes key 787 and a Font of size 12.296875.
    if (!(pixelSize >= 1.0)) pixelSize = 1.0;
    if (pixelSize > 2048.0) pixelSize = 2048.0;
    const long size64 = std::lround(pixelSize * 64.0);
    Registry& r = registry();
    const auto key = std::make_tuple(bold, italic, size64);
    if (auto it = r.fonts.find(key); it != r.fonts.end()) return *it->second;

    const std::string path = fileFor(bold, italic);
    // On a miss, operator[] inserts an empty slot; every failure path erases that slot so a later
    // call retries.
    std::shared_ptr<Face>& face = r.faces[path];
    if (!face) {
        if (!fileExists(path)) {
            r.faces.erase(path);
            throw lang::Error("Font file missing: " + path +
                              " (the host draws text with DejaVu Sans; install the package fonts-dejavu-core)");
        }
        auto made = std::make_shared<Face>();
        if (FT_New_Face(r.lib(), path.c_str(), 0, &made->face) != 0) {
            made->face = nullptr;
            r.faces.erase(path);
            throw lang::Error("FreeType cannot read the font file " + path);
        }
        face = std::move(made);
    }
    std::unique_ptr<Font> font(new Font(face, static_cast<double>(size64) / 64.0));
    Font& result = *font;
    r.fonts.emplace(key, std::move(font));
    return result;
}

Font::Font(std::shared_ptr<Face> face, double pixelSize) : face_(std::move(face)), pixelSize_(pixelSize) {
    FT_Size size = nullptr;
    if (FT_New_Size(face_->face, &size) != 0) throw lang::Error("FreeType cannot make a font size");
    size_ = size;
    activate();
    // A char size in 26.6 units at 72 dpi equals the pixel size.
    const FT_F26Dot6 s = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0));
    FT_Set_Char_Size(face_->face, s, s, 72, 72);
    // Unhinted metrics from the design units, so that layout does not depend on hinting.
    const double scale = pixelSize / face_->face->units_per_EM;
    ascent_ = face_->face->ascender * scale;
    descent_ = -face_->face->descender * scale;
}

Font::~Font() {
    // Clears the face's record when this size is the active one, so a later size made at the same
    // address is not wrongly taken as already active.
    if (face_ && face_->active == static_cast<FT_Size>(size_)) face_->active = nullptr;
    if (size_) FT_Done_Size(static_cast<FT_Size>(size_));
}

void Font::activate() {
    if (face_->active == static_cast<FT_Size>(size_)) return;
    FT_Activate_Size(static_cast<FT_Size>(size_));
    face_->active = static_cast<FT_Size>(size_);
}

// A glyph that cannot be loaded or rendered is cached with Glyph's default fields, so it is not
// retried.
const Font::Glyph& Font::glyph(char32_t codePoint) {
    if (auto it = glyphs_.find(codePoint); it != glyphs_.end()) return it->second;
    activate();
    Glyph g;
    FT_Face face = face_->face;
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        // linearHoriAdvance is unhinted 16.16 fixed point, which matches the unhinted ascent and
        // descent.
        g.advance = static_cast<double>(face->glyph->linearHoriAdvance) / 65536.0;
        g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
        for (int y = 0; y < g.height; ++y) {
            // pitch can be larger than width, so each row is copied separately into a tightly
            // packed width×height array.
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < g.width; ++x) {
                g.coverage[static_cast<std::size_t>(y) * g.width + x] = row[x];
            }
        }
    }
    return glyphs_.emplace(codePoint, std::move(g)).first->second;
}

double Font::kerning(char32_t left, char32_t right) {
    FT_Face face = face_->face;
    if (!FT_HAS_KERNING(face)) return 0.0;
    activate();
    FT_Vector k{};
    // Unfitted kerning comes in 26.6 units, hence the division by 64; a face without a kerning
    // table, or a failed lookup, gives 0.
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_UNFITTED, &k) != 0) {
        return 0.0;
    }
    return static_cast<double>(k.x) / 64.0;
}

// Decodes one code point at text[i] and moves i past the bytes it read; i must be below
// text.size(). Bad lead bytes, cut-short sequences, overlong forms (C0 80 for 0), surrogates and
// values above 0x10FFFF all give U+FFFD. On a bad continuation byte, i stops on that byte, so it
// is read again as a lead byte.
char32_t Font::decodeUtf8(const std::string& text, std::size_t& i) noexcept {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

}  // namespace host::text
