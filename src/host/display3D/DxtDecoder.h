#pragma once
// Software decoding of DXT1 and DXT5 (S3TC) blocks, for GPUs that cannot sample them directly.
// The arithmetic is the usual one of GL drivers: 5/6-bit endpoints widened by bit replication,
// the in-between colours as (2a + b) / 3 and (a + b) / 2 with truncation, DXT1's fourth colour
// transparent black when c0 <= c1; DXT5 colour blocks always use four colours and alpha blocks
// interpolate in sevenths or fifths (with 0 and 255).

#include <cstddef>
#include <cstdint>

namespace host::display3D {

class DxtDecoder {
public:
    DxtDecoder() = delete;

    // Bytes of one level: ceil(w / 4) x ceil(h / 4) blocks of 8 (DXT1) or 16 (DXT5) bytes.
    static std::size_t levelSize(int width, int height, bool dxt5) noexcept;
    // Decodes a width x height level into 0xAARRGGBB words (memory order B, G, R, A), top row
    // first. `blocks` must hold levelSize() bytes.
    static void decode(const std::uint8_t* blocks, int width, int height, bool dxt5, std::uint32_t* out);
};

}  // namespace host::display3D
