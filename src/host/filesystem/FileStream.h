#pragma once
// Synchronous access to a file, as the runtime's FileStream: typed reads and writes in a byte
// order (big endian by default) at a position.
//
// Reads go through a buffer, so the typed reads of a large level file cost a copy each; bulk
// reads larger than the buffer go straight from the file to their destination. Reading past the
// end throws lang::EOFError ("Error #2030: End of file was encountered.", id 2030) and leaves the
// position unchanged. Opening a missing file for reading throws lang::IOError ("Error #3003: File
// or directory does not exist.", id 3003); other failures of the system are lang::IOError too
// (id 2038). Any call on a closed stream is an IllegalOperationError.
//
// Text is UTF-8 and decoded as ByteArray decodes it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/filesystem/File.h"
#include "host/utils/ByteArray.h"
#include "lang/Object.h"

namespace host::filesystem {

class FileStream : public lang::Object {
public:
    FileStream() = default;
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Opens `file` in a FileMode ("read", "write", "update", "append"); a stream that is open is
    // closed first. Another mode name is an ArgumentError (id 2008).
    void open(const File& file, std::string_view fileMode);
    void close() noexcept;
    bool isOpen() const noexcept { return fd_ >= 0; }

    void setEndian(std::string_view value);

    std::uint64_t position() const noexcept { return position_; }
    std::uint64_t bytesAvailable() const noexcept { return position_ < length_ ? length_ - position_ : 0; }

    std::int32_t readByte() { return static_cast<std::int8_t>(readRaw<std::uint8_t>()); }
    std::uint32_t readUnsignedByte() { return readRaw<std::uint8_t>(); }
    std::int32_t readShort() { return static_cast<std::int16_t>(readRaw<std::uint16_t>()); }
    std::uint32_t readUnsignedShort() { return readRaw<std::uint16_t>(); }
    std::uint32_t readUnsignedInt() { return readRaw<std::uint32_t>(); }
    // An unsigned 16-bit byte count in the stream's byte order, then that many bytes of text.
    std::string readUTF();
    std::string readUTFBytes(std::uint32_t length);
    // Copies `length` bytes (0: all that are left) into `bytes` at `offset`, growing it when
    // needed; its position is not changed. Too few bytes left: EOFError, nothing copied.
    void readBytes(utils::ByteArray& bytes, std::uint32_t offset = 0, std::uint32_t length = 0);
    // Host access: `count` bytes into memory (the engine heap). Too few left: EOFError.
    void readInto(void* destination, std::size_t count);
    // Moves the position over `count` bytes that must exist. Too few left: EOFError.
    void skip(std::uint64_t count);

    void writeUTFBytes(std::string_view value) { writeRawBytes(value.data(), value.size()); }
    void writeRawBytes(const void* data, std::size_t count);

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    static constexpr bool kNativeLittle =
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        false;
#else
        true;
#endif

    void requireOpen() const;
    [[noreturn]] static void throwEndOfFile();
    [[noreturn]] static void throwIo();
    // Makes [position, position + count) available in the buffer (count <= kBufferSize).
    const std::uint8_t* fill(std::size_t count);

    template <class T>
    T readRaw() {
        const std::uint8_t* p;
        if (position_ >= bufStart_ && position_ + sizeof(T) <= bufStart_ + bufLen_) [[likely]]
            p = buffer_.data() + (position_ - bufStart_);
        else
            p = fill(sizeof(T));
        T v;
        std::memcpy(&v, p, sizeof(T));
        position_ += sizeof(T);
        if (little_ != kNativeLittle) {
            if constexpr (sizeof(T) == 2) v = static_cast<T>(__builtin_bswap16(v));
            else if constexpr (sizeof(T) == 4) v = static_cast<T>(__builtin_bswap32(v));
            else if constexpr (sizeof(T) == 8) v = static_cast<T>(__builtin_bswap64(v));
        }
        return v;
    }

    int fd_ = -1;
    bool readable_ = false;
    bool writable_ = false;
    bool append_ = false;
    bool little_ = false;
    std::uint64_t position_ = 0;
    std::uint64_t length_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufStart_ = 0;
    std::size_t bufLen_ = 0;
};

}  // namespace host::filesystem
