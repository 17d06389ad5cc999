#pragma once
// Builds ATF texture files for tests: the header as the engine reads it and the body as the GPU
// layer decodes it.

#include <cstdint>
#include <vector>

namespace km2test {

// ATF data as the engine reads its header and the GPU layer its body: per level a little-endian
// u32 length and the level (BGRA pixels, DXT1 or DXT5 blocks by the format byte). `levels`
// levels are written (the header's count unless given); `mipInfo` is byte 5 of a new header.
std::vector<std::uint8_t> makeAtf(bool newHeader, std::uint8_t formatByte, std::uint8_t log2Width,
                                  std::uint8_t log2Height, std::uint8_t count, std::uint8_t mipInfo = 0,
                                  int levels = -1);

}  // namespace km2test
