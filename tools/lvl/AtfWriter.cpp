/*
 * Writes ATF texture data with a ByteWriter. encodeAtfBgra turns straight ARGB words into one
 * level and passes it to encodeAtf. encodeAtf writes the signature, three zero bytes, the format,
 * the log2 width and height, the level count, and each level as a u32 byte count followed by its
 * bytes.
 */
#include "lvl/AtfWriter.h"

#include <stdexcept>

#include "lvl/ByteWriter.h"

namespace lvl {

namespace {

// Only exact powers of two are accepted: 4096 gives 12, while 3000 or 8192 throws.
std::uint8_t log2Of(std::uint32_t size) {
    for (std::uint8_t e = 0; e <= 12; ++e)
        if ((1u << e) == size) return e;
    throw std::invalid_argument("ATF sizes are powers of two up to 4096");
}

}  // namespace

std::vector<std::uint8_t> encodeAtf(AtfFormat format, std::uint32_t width, std::uint32_t height,
                                    const std::vector<std::vector<std::uint8_t>>& levels) {
    ByteWriter w;
    w.raw(std::string_view("ATF"));
    // Three bytes the reader passes over, then the old-style header.
    w.u8(0).u8(0).u8(0);
    w.u8(static_cast<std::uint8_t>(format)).u8(log2Of(width)).u8(log2Of(height));
    // The level count is written as a single byte.
    w.u8(static_cast<std::uint8_t>(levels.size()));
    for (const auto& level : levels) w.sized(level);
    return std::move(w.bytes());
}

std::vector<std::uint8_t> encodeAtfBgra(std::uint32_t width, std::uint32_t height,
                                        const std::vector<std::uint32_t>& argb) {
    // The product is taken in 64 bits, so large sizes cannot wrap and match by accident.
    if (static_cast<std::uint64_t>(width) * height != argb.size())
        throw std::invalid_argument("ATF size does not match its pixels");
    ByteWriter level;
    for (std::uint32_t p : argb) level.u32(p);
    return encodeAtf(AtfFormat::Bgra, width, height, {level.bytes()});
}

}  // namespace lvl
