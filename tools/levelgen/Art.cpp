/*
 * Builds one level's placeholder texture atlas: swatches, text labels, bordered tiles and a soft
 * dot are each drawn into a Cell of straight-alpha ARGB pixels. Each Cell gets the next id in the
 * level's range through add. pack must run after the last image is added, because it fixes every
 * cell's place and closes the atlas to new images; region, png and atlasDefinitions read those
 * places afterwards. Labels and tiles share one FreeType face held in Font, and render draws text
 * for both. colorOf and inkOn pick colours for names and for text on a given background.
 */
#include "levelgen/Art.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "lvl/AtlasWriter.h"
#include "lvl/ImageWriter.h"

namespace levelgen {

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Added to the right and below each cell in pack, so the gap also separates cells from the atlas
// edge on those sides.
constexpr int kGap = 2;  // between cells, so that filtering never reaches a neighbour
constexpr int kLabelPixels = 26;
constexpr int kTilePixels = 14;

std::uint32_t darker(std::uint32_t rgb, double f) {
    // Scales each 8-bit channel separately, so a factor below 1 cannot carry into the next
    // channel: 0xff8000 at 0.55 gives 0x8c4600.
    auto c = [&](int shift) { return static_cast<std::uint32_t>(((rgb >> shift) & 0xff) * f) << shift; };
    return c(16) | c(8) | c(0);
}

}  // namespace

std::uint32_t colorOf(const std::string& name) {
    // Folds each byte of the name into the hash with an xor and a multiply, so equal names always
    // give equal colours.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    // Hue from the hash, saturation and value in a band that keeps labels readable.
    const double hue = (h % 360) / 60.0;
    const double s = 0.35 + ((h >> 9) % 40) / 100.0;
    const double v = 0.55 + ((h >> 17) % 40) / 100.0;
    // Standard HSV to RGB: c is the chroma, x the second-largest component for this sextant of the
    // hue, and m lifts all three up to the value. For example, hue 3.33, s 0.5 and v 0.8 give c =
    // 0.4, x = 0.267 and m = 0.4.
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    // The sextant picks which channel gets c and which gets x. In the example, case 3 yields r =
    // 0, g = 0.267 and b = 0.4, so the bytes are 102, 170 and 204.
    switch (static_cast<int>(hue)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    auto byte = [&](double v_) { return static_cast<std::uint32_t>(std::lround((v_ + m) * 255)); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

std::uint32_t inkOn(std::uint32_t rgb) {
    // Weighted luma of the colour: mid grey 0x808080 gives y = 128, which is below 140, so it gets
    // white ink.
    const double y = 0.299 * ((rgb >> 16) & 0xff) + 0.587 * ((rgb >> 8) & 0xff) + 0.114 * (rgb & 0xff);
    return y < 140 ? 0xffffff : 0x151515;
}

struct Art::Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int pixels = 0;
    // If the face cannot be opened, the library is released here, because the destructor does not
    // run for a constructor that throws.
    Font() {
        if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType cannot start");
        if (FT_New_Face(library, kFontFile, 0, &face) != 0) {
            FT_Done_FreeType(library);
            throw std::runtime_error(std::string("cannot open the label font ") + kFontFile +
                                     " (Debian package fonts-dejavu-core)");
        }
    }
    ~Font() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // Remembers the current size, so repeated renders at one size skip resetting the face.
    void size(int px) {
        if (px != pixels) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
        pixels = px;
    }
};

Art::Art(std::uint16_t firstId, std::uint16_t lastId)
    : font_(std::make_unique<Font>()), nextId_(firstId), lastId_(lastId) {}
Art::~Art() = default;

// Ids are handed out consecutively from firstId. Adding is refused once pack has placed the cells,
// or once the range up to lastId is used up.
std::uint16_t Art::add(Cell cell) {
    if (packed_) throw std::logic_error("the atlas is packed already");
    if (nextId_ > lastId_) throw std::runtime_error("too many images for the level's id range");
    cell.id = nextId_++;
    cells_.push_back(std::move(cell));
    return cells_.back().id;
}

std::uint16_t Art::swatch(std::uint32_t rgb) {
    const auto it = swatches_.find(rgb);
    if (it != swatches_.end()) return it->second;
    // An opaque 8 x 8 cell whose image is only the inner 4 x 4 pixels. The id is cached per
    // colour, so one rgb value always maps to one swatch.
    Cell cell{0, 8, 8, {2, 2, 4, 4}, std::vector<std::uint32_t>(64, 0xff000000u | rgb)};
    return swatches_[rgb] = add(std::move(cell));
}

std::uint16_t Art::ownSwatch(const std::string& key, std::uint32_t rgb) {
    const auto it = ownSwatches_.find(key);
    if (it != ownSwatches_.end()) return it->second;
    // Same cell as swatch, but cached under the key in a separate map, so two keys with one colour
    // still get two cells.
    Cell cell{0, 8, 8, {2, 2, 4, 4}, std::vector<std::uint32_t>(64, 0xff000000u | rgb)};
    return ownSwatches_[key] = add(std::move(cell));
}

std::vector<std::uint32_t> Art::render(const std::string& text, int pixels, std::uint32_t ink, int& width,
                                       int& height) {
    Font& f = *font_;
    f.size(pixels);
    // FreeType metrics are 26.6 fixed point, so >> 6 gives whole pixels. The descender is
    // negative, hence the negation, and the line height is ascender plus descender.
    const int ascender = static_cast<int>(f.face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-(f.face->size->metrics.descender >> 6));
    // The text is read as UTF-8 bytes; the level names are plain ASCII.
    int pen = 0;
    // First pass: sums the glyph advances to find the width. Characters that fail to load are
    // skipped here and in the drawing pass alike, so both passes agree.
    for (unsigned char c : text) {
        if (FT_Load_Char(f.face, c, FT_LOAD_DEFAULT) == 0) pen += static_cast<int>(f.face->glyph->advance.x >> 6);
    }
    // At least 1 pixel wide, so empty text still yields a valid buffer.
    width = std::max(pen, 1);
    height = ascender + descender;
    // Starts fully transparent but already in the ink colour. Glyph coverage then only sets alpha,
    // and filtering at glyph edges never blends towards black.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width * height), ink & 0xffffff);
    pen = 0;
    for (unsigned char c : text) {
        if (FT_Load_Char(f.face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = f.face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row) {
            // The baseline sits at row ascender; bitmap_top is the glyph's height above it. Rows
            // and columns outside the buffer are clipped.
            const int y = ascender - g->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= height) continue;
            for (unsigned col = 0; col < bm.width; ++col) {
                const int x = pen + g->bitmap_left + static_cast<int>(col);
                if (x < 0 || x >= width) continue;
                const std::uint32_t a = bm.buffer[row * static_cast<unsigned>(bm.pitch) + col];
                std::uint32_t& px = out[static_cast<std::size_t>(y * width + x)];
                // Where glyphs overlap, the larger coverage wins instead of adding up.
                px = std::max(px >> 24, a) << 24 | (ink & 0xffffff);
            }
        }
        pen += static_cast<int>(g->advance.x >> 6);
    }
    return out;
}

Art::Label Art::label(const std::string& text, std::uint32_t ink) {
    const auto key = std::make_pair(text, ink);
    const auto it = labels_.find(key);
    // Labels are cached per text and ink pair, so repeats cost no new id.
    if (it != labels_.end()) return it->second;
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels = render(text, kLabelPixels, ink, w, h);
    // One transparent pixel all round: the edge of the image stays clear under filtering.
    Cell cell{0, w + 2, h + 2, {0, 0, w + 2, h + 2}, std::vector<std::uint32_t>(static_cast<std::size_t>((w + 2) * (h + 2)), ink & 0xffffff)};
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.begin() + y * w, w, cell.argb.begin() + (y + 1) * (w + 2) + 1);
    const std::uint16_t id = add(std::move(cell));
    return labels_[key] = Label{id, w + 2, h + 2};
}

std::uint16_t Art::tile(const std::string& text, int width, int height, std::uint32_t rgb) {
    Cell cell{0, width, height, {0, 0, width, height},
              std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0xff000000u | rgb)};
    const std::uint32_t edge = 0xff000000u | darker(rgb, 0.55);
    // The border is 2 pixels, thinner for small tiles: a 6 x 6 tile gets 1 pixel.
    const int border = std::min({2, width / 4, height / 4});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < border || y < border || x >= width - border || y >= height - border)
                cell.argb[static_cast<std::size_t>(y * width + x)] = edge;
    int tw = 0, th = 0;
    const std::uint32_t ink = inkOn(rgb);
    const std::vector<std::uint32_t> text_ = render(text, kTilePixels, ink, tw, th);
    // The text is drawn only if it fits inside the border with one more pixel of margin on each
    // side; otherwise the tile is plain colour and border.
    if (tw + 2 * border + 2 <= width && th + 2 * border + 2 <= height) {
        const int ox = (width - tw) / 2, oy = (height - th) / 2;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                const std::uint32_t a = text_[static_cast<std::size_t>(y * tw + x)] >> 24;
                std::uint32_t& px = cell.argb[static_cast<std::size_t>((oy + y) * width + ox + x)];
                auto mix = [&](int shift) {
                    const std::uint32_t bg = (px >> shift) & 0xff, fg = (ink >> shift) & 0xff;
                    // Straight-alpha blend of the ink over the opaque tile. For example, a = 128,
                    // ink 255 and background 0 give 128.
                    return ((fg * a + bg * (255 - a)) / 255) << shift;
                };
                px = 0xff000000u | mix(16) | mix(8) | mix(0);
            }
    }
    return add(std::move(cell));
}

std::uint16_t Art::dot() {
    // dot_ stays 0 until the first call creates the dot; later calls reuse it.
    if (dot_) return dot_;
    constexpr int n = 16;
    Cell cell{0, n, n, {0, 0, n, n}, std::vector<std::uint32_t>(n * n)};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
            // d is the distance of the pixel centre from the middle of the cell, as a fraction of
            // the 8-pixel radius.
            const double d = std::sqrt(dx * dx + dy * dy) / (n / 2.0);
            // Alpha falls off as 1 - d², reaching 0 at the radius and beyond, so the corners are
            // transparent. The centre pixels come out near 253.
            const double a = std::clamp(1.0 - d * d, 0.0, 1.0);
            cell.argb[static_cast<std::size_t>(y * n + x)] =
                static_cast<std::uint32_t>(std::lround(a * 255)) << 24 | 0xffffff;
        }
    return dot_ = add(std::move(cell));
}

void Art::pack() {
    // Packing happens once; a second call keeps the first layout.
    if (packed_) return;
    packed_ = true;
    // Shelves, tallest cells first (ties by id, so the layout never depends on anything else).
    std::vector<Cell*> order;
    for (Cell& c : cells_) order.push_back(&c);
    // cells_ is in id order, and the sort is stable, so cells of equal height keep ascending ids.
    std::stable_sort(order.begin(), order.end(), [](const Cell* a, const Cell* b) { return a->height > b->height; });
    int widest = 1;
    for (const Cell* c : order) widest = std::max(widest, c->width + kGap);
    width_ = 256;
    std::size_t area = 0;
    for (const Cell* c : order) area += static_cast<std::size_t>((c->width + kGap) * (c->height + kGap));
    // Doubles from 256 until the widest padded cell fits and the square holds twice the padded
    // area. For example, an area of 40000 needs more than 65536, so 256 becomes 512.
    while (width_ < widest || static_cast<std::size_t>(width_) * static_cast<std::size_t>(width_) < area * 2)
        width_ *= 2;
    if (width_ > 4096) throw std::runtime_error("the level's pictures do not fit one 4096 texture");
    int x = 0, y = 0, shelf = 0;
    for (Cell* c : order) {
        // Shelf packing: a cell that would overrun the width starts a new shelf below the tallest
        // cell of the current one. Because of the sort, that tallest cell is the shelf's first
        // cell.
        if (x + c->width + kGap > width_) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        c->x = x;
        c->y = y;
        x += c->width + kGap;
        shelf = std::max(shelf, c->height + kGap);
    }
    const int used = std::max(y + shelf, 1);
    // The height is the smallest power of two from 16 up that holds every shelf.
    height_ = 16;
    while (height_ < used) height_ *= 2;
    if (height_ > 4096) throw std::runtime_error("the level's pictures do not fit one 4096 texture");
}

// Gives the image's rectangle in atlas pixels, that is, the cell's place plus its inner offset. It
// is only meaningful after pack, and an unknown id throws.
Art::Region Art::region(std::uint16_t id) const {
    for (const Cell& c : cells_)
        if (c.id == id) return {c.x + c.inner.x, c.y + c.inner.y, c.inner.width, c.inner.height};
    throw std::out_of_range("no image " + std::to_string(id));
}

std::vector<std::uint8_t> Art::png() const {
    // The canvas starts as transparent black, so the gaps between cells stay empty.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_ * height_), 0);
    for (const Cell& c : cells_)
        for (int y = 0; y < c.height; ++y)
            std::copy_n(c.argb.begin() + y * c.width, c.width, pixels.begin() + (c.y + y) * width_ + c.x);
    return lvl::encodePng(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_), pixels);
}

std::vector<std::uint8_t> Art::atlasDefinitions() const {
    lvl::AtlasWriter a;
    for (const Cell& c : cells_) {
        // Writes one entry per cell, in id order, with the same rectangle that region returns. The
        // atlas is at most 4096 pixels on a side, so each value fits 16 bits.
        a.image(c.id, static_cast<std::uint16_t>(c.x + c.inner.x), static_cast<std::uint16_t>(c.y + c.inner.y),
                static_cast<std::uint16_t>(c.inner.width), static_cast<std::uint16_t>(c.inner.height));
    }
    return a.finish();
}

}  // namespace levelgen
