/*
 * Expands DXT1 and DXT5 blocks into 32-bit pixels. decode walks the blocks in row order and builds
 * each block's four-entry colour palette. For DXT5 it also builds an eight-entry alpha palette
 * from the block's first 8 bytes. It then picks a palette entry for each texel from packed index
 * bits, and skips texels that fall past the level's edge.
 */
#include "host/display3D/DxtDecoder.h"

namespace host::display3D {

namespace {

struct Rgb {
    std::uint32_t r, g, b;
};

Rgb expand565(std::uint16_t c) {
    const std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Bit replication maps 0..31 onto 0..255: r = 31 gives 248 | 7 = 255, and r = 16 gives 128 | 4
    // = 132.
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

std::uint32_t pack(std::uint32_t a, const Rgb& c) {
    return (a << 24) | (c.r << 16) | (c.g << 8) | c.b;
}

// The four colours of a colour block (alpha in the top byte: 255, or 0 for DXT1's transparent).
void palette(const std::uint8_t* block, bool fourColours, std::uint32_t out[4]) {
    const auto c0 = static_cast<std::uint16_t>(block[0] | (block[1] << 8));
    const auto c1 = static_cast<std::uint16_t>(block[2] | (block[3] << 8));
    const Rgb a = expand565(c0), b = expand565(c1);
    out[0] = pack(255, a);
    out[1] = pack(255, b);
    // For DXT1, c0 <= c1 selects three-colour mode with a transparent fourth entry; DXT5 always
    // takes the four-colour branch.
    if (fourColours || c0 > c1) {
        out[2] = pack(255, {(2 * a.r + b.r) / 3, (2 * a.g + b.g) / 3, (2 * a.b + b.b) / 3});
        out[3] = pack(255, {(a.r + 2 * b.r) / 3, (a.g + 2 * b.g) / 3, (a.b + 2 * b.b) / 3});
    } else {
        out[2] = pack(255, {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2});
        out[3] = 0;
    }
}

void alphaPalette(const std::uint8_t* block, std::uint32_t out[8]) {
    const std::uint32_t a0 = block[0], a1 = block[1];
    out[0] = a0;
    out[1] = a1;
    if (a0 > a1) {
        // Sevenths: with a0 = 255 and a1 = 0, entry 2 is (255 * 6) / 7 = 218.
        for (std::uint32_t i = 2; i < 8; ++i) out[i] = (a0 * (8 - i) + a1 * (i - 1)) / 7;
    } else {
        for (std::uint32_t i = 2; i < 6; ++i) out[i] = (a0 * (6 - i) + a1 * (i - 1)) / 5;
        out[6] = 0;
        out[7] = 255;
    }
}

}  // namespace

std::size_t DxtDecoder::levelSize(int width, int height, bool dxt5) noexcept {
    // Sides round up to whole 4x4 blocks: 5x3 gives 2 x 1 blocks, which is 16 bytes in DXT1.
    const std::size_t bw = static_cast<std::size_t>((width + 3) / 4), bh = static_cast<std::size_t>((height + 3) / 4);
    return bw * bh * (dxt5 ? 16 : 8);
}

void DxtDecoder::decode(const std::uint8_t* blocks, int width, int height, bool dxt5, std::uint32_t* out) {
    const int bw = (width + 3) / 4, bh = (height + 3) / 4;
    const std::uint8_t* p = blocks;
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            std::uint32_t alphas[8] = {};
            std::uint64_t alphaBits = 0;
            if (dxt5) {
                alphaPalette(p, alphas);
                // These 48 bits hold sixteen 3-bit alpha indices, with texel 0 in the lowest bits.
                for (int i = 0; i < 6; ++i) alphaBits |= static_cast<std::uint64_t>(p[2 + i]) << (8 * i);
                p += 8;
            }
            std::uint32_t colours[4];
            palette(p, dxt5, colours);
            // Sixteen 2-bit colour indices, little-endian; texel i = y * 4 + x sits at bits 2i.
            const std::uint32_t bits = static_cast<std::uint32_t>(p[4]) | (static_cast<std::uint32_t>(p[5]) << 8) |
                                       (static_cast<std::uint32_t>(p[6]) << 16) |
                                       (static_cast<std::uint32_t>(p[7]) << 24);
            p += 8;
            for (int y = 0; y < 4; ++y) {
                const int py = by * 4 + y;
                // When a level's size is not a multiple of 4, its edge blocks still take a whole
                // block in the data, and their extra texels are skipped.
                if (py >= height) break;
                for (int x = 0; x < 4; ++x) {
                    const int px = bx * 4 + x;
                    if (px >= width) break;
                    const int i = y * 4 + x;
                    std::uint32_t c = colours[(bits >> (2 * i)) & 3];
                    if (dxt5) c = (c & 0xFFFFFF) | (alphas[(alphaBits >> (3 * i)) & 7] << 24);
                    out[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)] = c;
                }
            }
        }
    }
}

}  // namespace host::display3D
