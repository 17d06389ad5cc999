#pragma once
// Reads the header of ATF texture data (raw or block-compressed GPU texture data with its mip
// levels) so that a GPU texture of the right size and format can be made before the upload.
// The header is read at the byte array's position, which is left where it was.
//
// Header as read, offsets from the position p:
//   0..2  "ATF"
//   5     new header only: mip information; when not 0, bit 0 means a single texture, else
//         bits 1..7 give the number of textures
//   6     old header: the format byte; 255 marks the new header
//   7..9  old header: log2 width, log2 height, number of textures
//   12..15 new header: format byte, log2 width, log2 height, number of textures
// Format bytes: 0, 1 "bgra"; 2, 3, 12 "compressed"; 4, 5, 13 "compressedAlpha"; others rejected.
//
// Level files carry this data, so a damaged header is refused with a clear error and is never
// read past its end: a header cut short and a size exponent no int can hold (above 30) throw
// ArgumentError "Invalid ATF data: ..." with the position unchanged.

#include <cstdint>
#include <string>

#include "host/utils/ByteArray.h"
#include "lang/Object.h"

namespace engine::textures {

class AtfData : public lang::Object {
public:
    // Throws ArgumentError "Invalid ATF data" when the data is not ATF (the position unchanged)
    // and Error "Invalid ATF format" for an unknown format byte (the position then lies after
    // it). A null array is the null-reference error.
    explicit AtfData(const lang::Ref<host::utils::ByteArray>& data);

    // "bgra", "compressed" or "compressedAlpha".
    const std::string& format() const noexcept { return mFormat; }
    std::int32_t width() const noexcept { return mWidth; }
    std::int32_t height() const noexcept { return mHeight; }
    // Mip levels present in the data.
    std::int32_t numTextures() const noexcept { return mNumTextures; }
    // The array the header was read from (not copied).
    const lang::Ref<host::utils::ByteArray>& data() const noexcept { return mData; }

    // False for an array shorter than 3 bytes; otherwise whether "ATF" stands at the position.
    static bool isAtfData(const host::utils::ByteArray& data) noexcept;

private:
    std::string mFormat;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    std::int32_t mNumTextures = 0;
    lang::Ref<host::utils::ByteArray> mData;
};

}  // namespace engine::textures
