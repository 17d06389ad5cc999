#pragma once
// Little-endian byte output for level files: integers of every width, the file's string form
// (an unsigned 16-bit byte count, then UTF-8 without terminator) and raw bytes. Writers that
// produce embedded payloads (timeline byte code, atlases) build on it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace lvl {

class ByteWriter {
public:
    ByteWriter& u8(std::uint8_t v);
    ByteWriter& i8(std::int8_t v) { return u8(static_cast<std::uint8_t>(v)); }
    ByteWriter& u16(std::uint16_t v);
    ByteWriter& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    ByteWriter& u32(std::uint32_t v);
    ByteWriter& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    ByteWriter& f32(float v);
    // A 16-bit byte count and the bytes; text longer than 65535 bytes is a std::length_error.
    ByteWriter& utf(std::string_view text);
    ByteWriter& raw(std::span<const std::uint8_t> bytes);
    ByteWriter& raw(std::string_view bytes);
    // A u32 byte count, then the bytes (the usual payload form); more than 4 GiB is a length_error.
    ByteWriter& sized(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }
    std::vector<std::uint8_t>& bytes() noexcept { return bytes_; }
    std::size_t size() const noexcept { return bytes_.size(); }

    // Writes the bytes to `path`, creating missing parent directories; a failure is a
    // std::filesystem::filesystem_error or std::ios_base::failure.
    void save(const std::filesystem::path& path) const;

protected:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace lvl
