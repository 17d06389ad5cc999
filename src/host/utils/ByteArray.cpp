/*
 * Implements ByteArray's out-of-line work: text decoding, growth, UTF writes and zlib
 * decompression. Every growth goes through ensureLength, which caps the array at 2^32 - 1 bytes so
 * that uint32 positions and lengths always fit. Text reads pass bytes to decodeText, which drops a
 * byte order mark and cuts at a zero byte. It then calls decodeUtf8, which copies well-formed
 * UTF-8 and re-encodes each other byte as a Latin-1 character. Decompression inflates into a
 * separate vector and swaps it in only on success, so a failure leaves the array and position as
 * they were.
 */
#include "host/utils/ByteArray.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "lang/Error.h"

namespace host::utils {

namespace {

constexpr int kEndOfFileId = 2030;
const char* const kEndOfFile = "Error #2030: End of file was encountered.";
constexpr int kIndexOutOfBoundsId = 2006;
const char* const kIndexOutOfBounds = "Error #2006: The supplied index is out of bounds.";
constexpr int kBadParameterId = 2008;
constexpr int kDecompressionId = 2058;
const char* const kDecompression = "Error #2058: There was an error decompressing the data.";
constexpr int kOutOfMemoryId = 1000;
const char* const kOutOfMemory = "Error #1000: The system is out of memory.";

// Positions and lengths are uint32, so no array may exceed 2^32 - 1 bytes.
constexpr std::uint64_t kMaxLength = std::numeric_limits<std::uint32_t>::max();

// Length of the well-formed UTF-8 sequence at p (n bytes left), or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are not well formed).
std::size_t utf8SequenceLength(const std::uint8_t* p, std::size_t n) {
    const std::uint8_t b0 = p[0];
    if (b0 < 0x80) return 1;
    // The bound is checked before reading, so a sequence cut off by the end of the buffer counts
    // as malformed (0).
    auto cont = [&](std::size_t i) { return i < n && (p[i] & 0xC0) == 0x80; };
    // 0xC0 and 0xC1 are left out because they can only start overlong two-byte forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (b0 == 0xE0 && p[1] < 0xA0) return 0;  // overlong
        if (b0 == 0xED && p[1] >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (b0 == 0xF0 && p[1] < 0x90) return 0;  // overlong
        if (b0 == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

// Positive window bits make inflate expect the zlib header and checksum; negative ones select raw
// deflate data. Both use a 32 KiB window.
int windowBitsFor(std::string_view algorithm) {
    if (algorithm == CompressionAlgorithm::zlib) return 15;
    if (algorithm == CompressionAlgorithm::deflate) return -15;
    throw lang::ArgumentError("Error #2008: Parameter algorithm must be one of the accepted values.",
                              kBadParameterId);
}

}  // namespace

std::string decodeText(const std::uint8_t* p, std::size_t n) {
    if (n == 0) return std::string();  // an empty array may have no storage at all
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        p += 3;
        n -= 3;
    }
    // The text stops at the first zero byte; callers still advance their position over all n
    // bytes.
    if (const void* zero = std::memchr(p, 0, n)) n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - p);
    return decodeUtf8(p, n);
}

std::string decodeUtf8(const std::uint8_t* p, std::size_t n) {
    if (n == 0) return std::string();
    std::size_t i = 0;
    // This first pass finds the length of the well-formed prefix, so fully valid input is copied
    // in one go.
    while (i < n) {
        const std::size_t len = utf8SequenceLength(p + i, n - i);
        if (len == 0) break;
        i += len;
    }
    if (i == n) return std::string(reinterpret_cast<const char*>(p), n);

    std::string out(reinterpret_cast<const char*>(p), i);
    // Each malformed byte expands to two, so n plus the remaining byte count is the largest
    // possible size.
    out.reserve(n + (n - i));
    while (i < n) {
        const std::size_t len = utf8SequenceLength(p + i, n - i);
        if (len == 0) {
            // Only bytes 0x80 and above reach here, since ASCII always has length 1; for example,
            // 0xE9 becomes 0xC3 0xA9, the UTF-8 form of U+00E9.
            out.push_back(static_cast<char>(0xC0 | (p[i] >> 6)));
            out.push_back(static_cast<char>(0x80 | (p[i] & 0x3F)));
            ++i;
        } else {
            out.append(reinterpret_cast<const char*>(p + i), len);
            i += len;
        }
    }
    return out;
}

ByteArray::ByteArray(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
    if (bytes_.size() > kMaxLength) throw lang::MemoryError(kOutOfMemory, kOutOfMemoryId);
}

ByteArray::ByteArray(const void* bytes, std::size_t count) {
    if (count > kMaxLength) throw lang::MemoryError(kOutOfMemory, kOutOfMemoryId);
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    bytes_.assign(p, p + count);
}

void ByteArray::setEndian(std::string_view value) {
    if (value == Endian::bigEndian) {
        little_ = false;
    } else if (value == Endian::littleEndian) {
        little_ = true;
    } else {
        throw lang::ArgumentError("Error #2008: Parameter endian must be one of the accepted values.",
                                  kBadParameterId);
    }
}

void ByteArray::setLength(std::uint32_t value) {
    bytes_.resize(value, 0);
    // Truncation pulls the position back inside the array; growing never moves it.
    if (position_ > value) position_ = value;
}

void ByteArray::throwEndOfFile() { throw lang::EOFError(kEndOfFile, kEndOfFileId); }

void ByteArray::ensureLength(std::uint64_t end) {
    // end is 64-bit, so position plus size cannot wrap before this check.
    if (end > kMaxLength) throw lang::MemoryError(kOutOfMemory, kOutOfMemoryId);
    if (end > bytes_.size()) bytes_.resize(static_cast<std::size_t>(end), 0);
}

std::string ByteArray::readUTF() {
    // Remembering the start lets a failure after the count was read put the position back before
    // the count, as a failed read must leave it.
    const std::uint32_t start = position_;
    const std::uint32_t length = readUnsignedShort();
    // Checks that all `length` text bytes lie inside the array before any of them are decoded.
    if (std::size_t(position_) + length > bytes_.size()) {
        position_ = start;
        throwEndOfFile();
    }
    std::string text = decodeText(bytes_.data() + position_, length);
    position_ += length;
    return text;
}

std::string ByteArray::readUTFBytes(std::uint32_t length) {
    // This fails before reading anything, so the position stays where it was.
    if (std::size_t(position_) + length > bytes_.size()) throwEndOfFile();
    std::string text = decodeText(bytes_.data() + position_, length);
    position_ += length;
    return text;
}

void ByteArray::writeUTF(std::string_view value) {
    // The size is checked before any growth, so an oversized string leaves the array unchanged.
    if (value.size() > 0xFFFF) throw lang::RangeError(kIndexOutOfBounds, kIndexOutOfBoundsId);
    // Grow once for the count and the text together.
    ensureLength(std::uint64_t(position_) + 2 + value.size());
    writeShort(static_cast<std::int32_t>(value.size()));
    writeRawBytes(value.data(), value.size());
}

void ByteArray::writeRawBytes(const void* data, std::size_t count) {
    if (count == 0) return;
    const auto* src = static_cast<const std::uint8_t*>(data);
    // A source inside this array's own storage, such as one taken from data(), is copied first,
    // because ensureLength may reallocate and leave src dangling.
    if (!bytes_.empty() && src >= bytes_.data() && src < bytes_.data() + bytes_.size()) {
        // The source lies in this array, which growing may move.
        std::vector<std::uint8_t> copy(src, src + count);
        writeRawBytes(copy.data(), copy.size());
        return;
    }
    // ensureLength throws above 2^32 - 1, so the narrowing to uint32 below cannot lose bits.
    const std::uint64_t end = std::uint64_t(position_) + count;
    ensureLength(end);
    std::memmove(bytes_.data() + position_, data, count);
    position_ = static_cast<std::uint32_t>(end);
}

void ByteArray::clear() noexcept {
    // Swapping with an empty vector releases the capacity, which clear or resize would keep.
    std::vector<std::uint8_t>().swap(bytes_);
    position_ = 0;
}

void ByteArray::setAt(std::uint32_t index, std::uint8_t value) {
    // The uint64 sum keeps index 0xFFFFFFFF from wrapping to 0 and makes ensureLength throw
    // MemoryError instead. Growing zero-fills the bytes between the old end and index.
    if (index >= bytes_.size()) ensureLength(std::uint64_t(index) + 1);
    bytes_[index] = value;
}

void ByteArray::uncompress(std::string_view algorithm, std::uint32_t maxLength) {
    // The name is validated first, so an unknown algorithm throws even for an empty array.
    const int windowBits = windowBitsFor(algorithm);
    if (bytes_.empty()) {
        position_ = 0;
        return;
    }
    z_stream zs{};
    // A failure to set up zlib's state is reported as out of memory.
    if (inflateInit2(&zs, windowBits) != Z_OK) throw lang::MemoryError(kOutOfMemory, kOutOfMemoryId);
    // Output goes to a separate vector; bytes_ and position_ change only after a complete stream.
    std::vector<std::uint8_t> out;
    try {
        // Data from files reaches this: the output stops at maxLength instead of growing as far
        // as a hostile stream asks.
        const std::size_t cap = maxLength;
        // The buffer starts at four times the input, at least 1024 bytes and never above the cap;
        // for example, 100 input bytes under the default cap give 1024.
        out.resize(std::min<std::size_t>(cap, std::max<std::size_t>(bytes_.size() * 4, 1024)));
        zs.next_in = bytes_.data();
        zs.avail_in = static_cast<uInt>(bytes_.size());
        int rc = Z_OK;
        for (;;) {
            // total_out equals the buffer size only when inflate has filled it completely.
            if (zs.total_out == out.size()) {
                if (out.size() >= cap) {
                    // Full at the cap: only a stream that ends without a further byte fits.
                    std::uint8_t probe;
                    // Offering one spare byte tells a stream that ends exactly at the cap apart
                    // from one that would produce more.
                    zs.next_out = &probe;
                    zs.avail_out = 1;
                    rc = ::inflate(&zs, Z_NO_FLUSH);
                    if (rc == Z_STREAM_END && zs.avail_out == 1) break;
                    throw lang::IOError(kDecompression, kDecompressionId);
                }
                // Doubling keeps the number of inflate calls logarithmic in the output size, and
                // the min holds the size at the cap.
                out.resize(std::min<std::size_t>(cap, out.size() * 2));
            }
            // The pointer is recomputed on every pass because resize may move the buffer.
            zs.next_out = out.data() + zs.total_out;
            zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
            rc = ::inflate(&zs, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) break;
            if (rc == Z_MEM_ERROR) throw lang::MemoryError(kOutOfMemory, kOutOfMemoryId);
            // Z_BUF_ERROR with input left means the output was full: grow and go on. Without input
            // left (or any other code) the stream is damaged or cut short.
            if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_in > 0 && zs.avail_out == 0))
                throw lang::IOError(kDecompression, kDecompressionId);
            // All input is used, room is left and no end was reached, so the stream is cut short.
            if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out > 0)
                throw lang::IOError(kDecompression, kDecompressionId);
        }
    } catch (...) {
        // zlib's state is freed on every exception path, including a MemoryError from resize,
        // before the rethrow.
        inflateEnd(&zs);
        throw;
    }
    // Drops the unused tail left by the last doubling.
    out.resize(zs.total_out);
    inflateEnd(&zs);
    out.shrink_to_fit();
    bytes_ = std::move(out);
    position_ = 0;
}

}  // namespace host::utils
