#pragma once
// ATF texture data as the engine reads it: the header (signature "ATF", format byte, log2 width,
// log2 height, number of mip levels) and our body: per mip level a u32 byte count, then the
// level's BGRA pixels (little-endian 0xAARRGGBB words, straight alpha: the engine draws ATF
// textures as not premultiplied), DXT1 blocks ("compressed") or DXT5 blocks ("compressedAlpha").

#include <cstdint>
#include <vector>

namespace lvl {

enum class AtfFormat : std::uint8_t { Bgra = 0, Compressed = 2, CompressedAlpha = 4 };

// The levels as given, largest first; sizes must be powers of two up to 4096. Level contents
// are not checked (damaged data for tests is allowed); a size that is not a power of two is a
// std::invalid_argument.
std::vector<std::uint8_t> encodeAtf(AtfFormat format, std::uint32_t width, std::uint32_t height,
                                    const std::vector<std::vector<std::uint8_t>>& levels);
// One BGRA level from straight ARGB pixels.
std::vector<std::uint8_t> encodeAtfBgra(std::uint32_t width, std::uint32_t height,
                                        const std::vector<std::uint32_t>& argb);

}  // namespace lvl
