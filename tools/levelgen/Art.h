#pragma once
// The placeholder art of one level: flat colour swatches, labels (a name set in DejaVu Sans Bold
// with FreeType) and named pictures of their own size, packed into one image texture and cut
// into numbered images by atlas definitions. Images get their ids in the order they are asked
// for, from `firstId` on; asking again for the same swatch or label gives the same id.
//
// Swatches are 8 x 8 cells of one colour whose image is the inner 4 x 4 pixels, so a swatch
// scaled to any rectangle keeps a clean edge under linear filtering.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace levelgen {

class Art {
public:
    Art(std::uint16_t firstId, std::uint16_t lastId);
    ~Art();
    Art(const Art&) = delete;
    Art& operator=(const Art&) = delete;

    std::uint16_t swatch(std::uint32_t rgb);
    // A swatch cell of its own, never shared with `swatch` and the same for the same key: for
    // pictures that a name in the level's image table marks (backdrops, title-card frames).
    std::uint16_t ownSwatch(const std::string& key, std::uint32_t rgb);
    struct Label {
        std::uint16_t id;
        int width, height;
    };
    // `text` in `ink` (0xRRGGBB) on transparent ground.
    Label label(const std::string& text, std::uint32_t ink);
    // A picture of width x height: the colour, a darker border and `text` when it fits.
    std::uint16_t tile(const std::string& text, int width, int height, std::uint32_t rgb);
    // A soft white dot (the star texture).
    std::uint16_t dot();

    // Lays the cells out; after it, `region`, `png` and `atlasDefinitions` may be called.
    void pack();
    struct Region {
        int x, y, width, height;
    };
    Region region(std::uint16_t id) const;
    int width() const { return width_; }
    int height() const { return height_; }
    std::vector<std::uint8_t> png() const;
    std::vector<std::uint8_t> atlasDefinitions() const;
    std::size_t imageCount() const { return cells_.size(); }

private:
    struct Cell {
        std::uint16_t id;
        int width, height;               // cell size
        Region inner;                    // the image, relative to the cell
        std::vector<std::uint32_t> argb;  // straight alpha, width x height
        int x = 0, y = 0;                // place in the atlas
    };
    std::uint16_t add(Cell cell);
    // Text rendered at `pixels` into an ARGB buffer of its own size.
    std::vector<std::uint32_t> render(const std::string& text, int pixels, std::uint32_t ink, int& width, int& height);

    struct Font;
    std::unique_ptr<Font> font_;
    std::uint16_t nextId_, lastId_;
    std::vector<Cell> cells_;
    std::map<std::uint32_t, std::uint16_t> swatches_;
    std::map<std::string, std::uint16_t> ownSwatches_;
    std::map<std::pair<std::string, std::uint32_t>, Label> labels_;
    std::uint16_t dot_ = 0;
    int width_ = 0, height_ = 0;
    bool packed_ = false;
};

// A colour for a name: the same name always gets the same colour, different names mostly differ.
std::uint32_t colorOf(const std::string& name);
// Black or white, whichever reads better on `rgb`.
std::uint32_t inkOn(std::uint32_t rgb);

}  // namespace levelgen
