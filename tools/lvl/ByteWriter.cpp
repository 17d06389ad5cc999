/*
 * Appends values to one growing byte vector, least significant byte first. Every writer returns
 * itself for chaining, the string and payload forms put a length in front, and save() writes the
 * vector to a file.
 */
#include "lvl/ByteWriter.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace lvl {

ByteWriter& ByteWriter::u8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

// Low byte first: 0x1234 becomes 34 12.
ByteWriter& ByteWriter::u16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

ByteWriter& ByteWriter::u32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
    return *this;
}

// The float's bit pattern is copied out and written as a u32; 1.0f becomes 00 00 80 3f.
ByteWriter& ByteWriter::f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
}

// The length is checked before anything is written, so a failure leaves the buffer unchanged.
ByteWriter& ByteWriter::utf(std::string_view text) {
    if (text.size() > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error("level-file string longer than 65535 bytes");
    u16(static_cast<std::uint16_t>(text.size()));
    return raw(text);
}

ByteWriter& ByteWriter::raw(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::raw(std::string_view bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::sized(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("level-file payload longer than 4 GiB");
    u32(static_cast<std::uint32_t>(bytes.size()));
    return raw(bytes);
}

// Failure exceptions are turned on before open(), so a file that cannot be opened or written
// throws instead of being skipped. An existing file is truncated.
void ByteWriter::save(const std::filesystem::path& path) const {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out;
    out.exceptions(std::ios::failbit | std::ios::badbit);
    out.open(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    out.close();
}

}  // namespace lvl
