/*
 * Writes a test ATF file byte by byte: the 'ATF' tag and three bytes, then either the long header
 * carrying mipInfo in byte 5 or the short one. Then come `levels` levels, each a little-endian
 * length and a body filled with 0x40 plus its level index, so a test can tell which level a
 * decoder read.
 */
#include "support/AtfBuilder.h"

#include <algorithm>
#include <cstddef>

#include "host/display3D/DxtDecoder.h"
#include "lang/Gcc12Quirks.h"

namespace km2test {

std::vector<std::uint8_t> makeAtf(bool newHeader, std::uint8_t formatByte, std::uint8_t log2Width,
                                  std::uint8_t log2Height, std::uint8_t count, std::uint8_t mipInfo, int levels) {
    std::vector<std::uint8_t> bytes = {'A', 'T', 'F', 0, 0, 0};
    // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
    KM2_GCC12_QUIET_VECTOR_INSERT_BEGIN
    if (newHeader) {
        bytes[5] = mipInfo;
        bytes.insert(bytes.end(), {0xFF, 3, 0, 0, 0, 0, formatByte, log2Width, log2Height, count});
    } else {
        bytes.insert(bytes.end(), {formatByte, log2Width, log2Height, count});
    }
    KM2_GCC12_QUIET_END
    if (levels < 0) levels = count;
    const bool dxt1 = formatByte == 2 || formatByte == 3 || formatByte == 12;
    const bool dxt5 = formatByte == 4 || formatByte == 5 || formatByte == 13;
    // Each level halves both sides, floored at 1: log2Width 3 gives widths 8, 4, 2, 1, 1.
    // Compressed levels take DxtDecoder's block size; the others take 4 bytes a pixel.
    for (int level = 0; level < levels; ++level) {
        const int w = std::max(1, (1 << log2Width) >> level);
        const int h = std::max(1, (1 << log2Height) >> level);
        const std::size_t length = dxt1 || dxt5 ? host::display3D::DxtDecoder::levelSize(w, h, dxt5)
                                                : static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * k)));
        for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(0x40 + level));
    }
    return bytes;
}

}  // namespace km2test
