#pragma once
// Atlas definitions, the payload of the packed-assets command: entries that cut the selected
// atlas texture into numbered images and into texture animations (a start, frames, and an end
// with labels), closed by a 0 byte. Positions and sizes are pixels of the atlas.
//
//   lvl::AtlasWriter a;
//   a.image(1400, 0, 0, 32, 32).startMovie("Blink").frame(32, 0, 16, 16).endMovie({{1, "open"}});
//   w.packedAssets("Poklop/atlas0", a.finish());

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lvl/ByteWriter.h"

namespace lvl {

namespace atlasCmd {
inline constexpr std::uint8_t End = 0;
inline constexpr std::uint8_t DefineImage = 3;
inline constexpr std::uint8_t StartMovie = 4;
inline constexpr std::uint8_t EndMovie = 5;
inline constexpr std::uint8_t AddMovieTexture = 6;
inline constexpr std::uint8_t AddMovieTextureWithFrame = 7;
}  // namespace atlasCmd

class AtlasWriter : public ByteWriter {
public:
    AtlasWriter& image(std::uint16_t id, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height);
    AtlasWriter& startMovie(std::string_view name);
    AtlasWriter& frame(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height);
    // A trimmed frame: the region, and the untrimmed frame relative to it (x and y signed).
    AtlasWriter& frame(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
                       std::int32_t frameX, std::int32_t frameY, std::uint16_t frameWidth, std::uint16_t frameHeight);
    // Labels by frame number.
    AtlasWriter& endMovie(const std::vector<std::pair<std::uint16_t, std::string>>& labels = {});
    // The bytes with the closing 0 (the writer is left as it was).
    std::vector<std::uint8_t> finish() const;
};

}  // namespace lvl
