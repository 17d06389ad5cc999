/*
 * Reads the ATF header at the array's current position to get the format, the size and the mip
 * count. It refuses input that is not ATF, a header shorter than it needs, or size exponents too
 * large for an int. The position is set back once the header fields are read, and the array itself
 * is kept for the later upload.
 */
#include "engine/textures/AtfData.h"

#include "lang/Error.h"

namespace engine::textures {

namespace {

// The largest exponent whose power of two an int holds.
constexpr std::uint32_t kMaxSizeExponent = 30;

}  // namespace

bool AtfData::isAtfData(const host::utils::ByteArray& data) noexcept {
    if (data.length() < 3) return false;
    const std::uint32_t p = data.position();
    return data.at(p) == 0x41 && data.at(p + 1) == 0x54 && data.at(p + 2) == 0x46;
}

AtfData::AtfData(const lang::Ref<host::utils::ByteArray>& data) {
    host::utils::ByteArray& bytes = *data;
    const std::uint32_t p = bytes.position();
    if (!isAtfData(bytes)) throw lang::ArgumentError("Invalid ATF data");

    // The literal reading would take whatever lies past a short array; refuse instead.
    const std::uint64_t length = bytes.length();
    // If byte 6 is 255, this is the 16-byte new header with its fields at 12..15; otherwise it is
    // the 10-byte old header with its fields at 6..9. The p + 6 < length test keeps this first
    // probe inside the array.
    const bool newHeader = p + 6ull < length && bytes.at(p + 6) == 255;
    const std::uint64_t headerEnd = p + (newHeader ? 16ull : 10ull);
    if (headerEnd > length) {
        throw lang::ArgumentError("Invalid ATF data: the header is cut short (" + std::to_string(length - p) +
                                  " bytes, " + std::to_string(headerEnd - p) + " needed)");
    }

    bytes.setPosition(p + (newHeader ? 12 : 6));
    switch (bytes.readUnsignedByte()) {
        case 0:
        case 1: mFormat = "bgra"; break;
        case 2:
        case 3:
        case 12: mFormat = "compressed"; break;
        case 4:
        case 5:
        case 13: mFormat = "compressedAlpha"; break;
        default: throw lang::Error("Invalid ATF format");
    }
    const std::uint32_t widthExponent = bytes.readUnsignedByte();
    const std::uint32_t heightExponent = bytes.readUnsignedByte();
    mNumTextures = static_cast<std::int32_t>(bytes.readUnsignedByte());
    bytes.setPosition(p);
    if (widthExponent > kMaxSizeExponent || heightExponent > kMaxSizeExponent) {
        throw lang::ArgumentError("Invalid ATF data: size exponents " + std::to_string(widthExponent) + " x " +
                                  std::to_string(heightExponent) + " are too large");
    }
    mWidth = std::int32_t{1} << widthExponent;
    mHeight = std::int32_t{1} << heightExponent;
    mData = data;

    const std::uint8_t mipInfo = *bytes.at(p + 5);
    // Example: in a new header, mip byte 0x06 has bit 0 clear, so numTextures becomes (6 >> 1) &
    // 0x7F = 3. Byte 0x07 gives 1, and 0 keeps the count read from the header's last field.
    if (mipInfo != 0 && newHeader) mNumTextures = (mipInfo & 1) ? 1 : ((mipInfo >> 1) & 0x7F);
}

}  // namespace engine::textures
