#pragma once
// A power-of-two GPU texture with mip levels, filled from bitmaps, raw bytes or ATF data.
//
// ATF data as uploaded here: the container header (old: "ATF", bytes 3-5 length, format byte 6,
// log2 width 7, log2 height 8, level count 9, body at 10; new: byte 6 = 0xFF, version 7, length
// 8-11, format 12, log2 width 13, log2 height 14, level count 15, body at 16; in the new header a
// non-zero byte 5 overrides the count: bit 0 set means one level, else bits 1-7 give it). Format
// bytes 0 and 1 are "bgra", 2, 3 and 12 "compressed" (DXT1), 4, 5 and 13 "compressedAlpha"
// (DXT5). The body holds, per level from 0, a little-endian u32 byte length and then the level:
// BGRA pixels (4 bytes each, uploaded as they are), DXT1 blocks or DXT5 blocks.

#include <cstdint>

#include "host/display3D/TextureBase.h"

namespace host::utils {
class ByteArray;
}

namespace host::display3D {

class Texture : public TextureBase {
public:
    Texture(Context3D& context, int width, int height, TextureFormat format, bool optimizeForRenderToTexture,
            int streamingLevels);

    // `source` must be at least as large as the level (width >> level by height >> level, at
    // least 1); its top-left part of that size is uploaded.
    void uploadFromBitmapData(const display::BitmapData& source, std::uint32_t miplevel = 0);
    // ATF data from `byteArrayOffset`. Synchronous, or with `async` in the background: the bytes
    // are copied and checked now, uploaded on a later turn of the runtime, and "textureReady"
    // is dispatched then. Throws lang::Error for data that is not ATF or does not fit.
    void uploadCompressedTextureFromByteArray(const utils::ByteArray& data, std::uint32_t byteArrayOffset,
                                              bool async = false);

private:
    // Checks the ATF data; returns the level count and, in `body`, where the first level starts.
    int checkAtf(const std::uint8_t* bytes, std::size_t size, std::size_t& body) const;
    void uploadAtfLevels(const std::uint8_t* bytes, std::size_t size, std::size_t body, int count);
};

}  // namespace host::display3D
