#pragma once
// The runtime's growable byte buffer with a read/write position and a byte order.
//
// Shared by reference (lang::Ref<ByteArray>), so it derives from lang::Object. Typed reads and
// writes work at `position` and move it; writes past the end grow the array (a gap is filled with
// zeros). Reading past the end throws lang::EOFError ("Error #2030: End of file was encountered.",
// id 2030) and leaves the position where it was. The default byte order is big endian.
//
// Text is UTF-8. Reading text skips a leading UTF-8 byte order mark and ends at the first zero
// byte (the position still moves over all the bytes asked for); byte sequences that are not
// UTF-8 are taken one byte at a time as Latin-1 characters, so the result is always valid UTF-8.
//
// The typed reads and writes are inline: the level loader reads megabytes through them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/utils/CompressionAlgorithm.h"
#include "host/utils/Endian.h"
#include "lang/Object.h"

namespace host::utils {

// Text from raw bytes as the runtime reads it: a leading byte order mark is skipped, the text ends
// at the first zero byte, and bytes that do not form UTF-8 become the Latin-1 characters of the
// same value, so the result is always valid UTF-8.
std::string decodeText(const std::uint8_t* p, std::size_t n);

// All n bytes as UTF-8 text, zero bytes and a leading byte order mark included; bytes that do not
// form UTF-8 become Latin-1 characters as in decodeText.
std::string decodeUtf8(const std::uint8_t* p, std::size_t n);

class ByteArray : public lang::Object {
public:
    ByteArray() = default;
    explicit ByteArray(std::vector<std::uint8_t> bytes);
    ByteArray(const void* bytes, std::size_t count);

    // "bigEndian" or "littleEndian"; any other name is an ArgumentError (id 2008).
    std::string_view endian() const noexcept { return little_ ? Endian::littleEndian : Endian::bigEndian; }
    void setEndian(std::string_view value);

    std::uint32_t position() const noexcept { return position_; }
    // May lie beyond the end: reads there fail, writes grow the array up to it first.
    void setPosition(std::uint32_t value) noexcept { position_ = value; }
    std::uint32_t length() const noexcept { return static_cast<std::uint32_t>(bytes_.size()); }
    // Grows with zero bytes or truncates; a position beyond the new end moves to the end.
    void setLength(std::uint32_t value);
    std::uint32_t bytesAvailable() const noexcept {
        return position_ < bytes_.size() ? static_cast<std::uint32_t>(bytes_.size() - position_) : 0;
    }

    std::uint32_t readUnsignedByte() { return readRaw<std::uint8_t>(); }
    std::int32_t readShort() { return static_cast<std::int16_t>(readRaw<std::uint16_t>()); }
    std::uint32_t readUnsignedShort() { return readRaw<std::uint16_t>(); }
    std::int32_t readInt() { return static_cast<std::int32_t>(readRaw<std::uint32_t>()); }
    std::uint32_t readUnsignedInt() { return readRaw<std::uint32_t>(); }
    double readFloat() {
        const std::uint32_t bits = readRaw<std::uint32_t>();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // An unsigned 16-bit byte count in the array's byte order, then that many bytes of text.
    std::string readUTF();
    // `length` bytes of text.
    std::string readUTFBytes(std::uint32_t length);

    // The low 8 bits.
    void writeByte(std::int32_t value) { writeRaw<std::uint8_t>(static_cast<std::uint8_t>(value)); }
    // The low 16 bits.
    void writeShort(std::int32_t value) { writeRaw<std::uint16_t>(static_cast<std::uint16_t>(value)); }
    void writeInt(std::int32_t value) { writeRaw<std::uint32_t>(static_cast<std::uint32_t>(value)); }
    void writeUnsignedInt(std::uint32_t value) { writeRaw<std::uint32_t>(value); }
    // Rounded to single precision.
    void writeFloat(double value) {
        const float f = static_cast<float>(value);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        writeRaw<std::uint32_t>(bits);
    }
    // A 16-bit byte count, then the UTF-8 bytes. More than 65535 bytes is a RangeError (id 2006)
    // and writes nothing.
    void writeUTF(std::string_view value);
    // The UTF-8 bytes alone.
    void writeUTFBytes(std::string_view value) { writeRawBytes(value.data(), value.size()); }
    // Host access: writes `count` bytes from memory at the position.
    void writeRawBytes(const void* data, std::size_t count);

    // Empties the array and releases its memory; position 0.
    void clear() noexcept;

    // Largest output uncompress produces unless told otherwise.
    static constexpr std::uint32_t kDefaultUncompressLimit = 256u << 20;
    // Replaces the whole array by its decompressed content; the position moves to 0. Data that is
    // not a complete stream of that format, or whose output would exceed `maxLength` bytes,
    // throws lang::IOError ("Error #2058: There was an error decompressing the data.", id 2058)
    // and leaves the array unchanged. An empty array stays empty.
    void uncompress(std::string_view algorithm = CompressionAlgorithm::zlib,
                    std::uint32_t maxLength = kDefaultUncompressLimit);

    // Index access as the runtime's array syntax: no value beyond the end; setAt grows the array.
    std::optional<std::uint8_t> at(std::uint32_t index) const noexcept {
        if (index < bytes_.size()) return bytes_[index];
        return std::nullopt;
    }
    void setAt(std::uint32_t index, std::uint8_t value);

    // Raw access for the host.
    std::uint8_t* data() noexcept { return bytes_.data(); }
    const std::uint8_t* data() const noexcept { return bytes_.data(); }
    std::size_t size() const noexcept { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }

private:
    static constexpr bool kNativeLittle =
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        false;
#else
        true;
#endif

    [[noreturn]] static void throwEndOfFile();
    // Makes the array at least `end` bytes long (zero filled); beyond 2^32 - 1 bytes is a
    // MemoryError.
    void ensureLength(std::uint64_t end);

    template <class T>
    static T swapIfNeeded(T v, bool little) noexcept {
        if (little == kNativeLittle) return v;
        if constexpr (sizeof(T) == 1) return v;
        else if constexpr (sizeof(T) == 2) return static_cast<T>(__builtin_bswap16(v));
        else if constexpr (sizeof(T) == 4) return static_cast<T>(__builtin_bswap32(v));
        else return static_cast<T>(__builtin_bswap64(v));
    }

    template <class T>
    T readRaw() {
        if (std::size_t(position_) + sizeof(T) > bytes_.size()) throwEndOfFile();
        T v;
        std::memcpy(&v, bytes_.data() + position_, sizeof(T));
        position_ += static_cast<std::uint32_t>(sizeof(T));
        return swapIfNeeded(v, little_);
    }

    template <class T>
    void writeRaw(T v) {
        const std::uint64_t end = std::uint64_t(position_) + sizeof(T);
        if (end > bytes_.size()) ensureLength(end);
        v = swapIfNeeded(v, little_);
        std::memcpy(bytes_.data() + position_, &v, sizeof(T));
        position_ = static_cast<std::uint32_t>(end);
    }

    std::vector<std::uint8_t> bytes_;
    std::uint32_t position_ = 0;
    bool little_ = false;
};

}  // namespace host::utils
