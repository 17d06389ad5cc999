/*
 * A buffered positional file stream on a POSIX descriptor. Reads are served from one buffer
 * mirroring the file bytes from bufStart_, and fill reloads it whenever a read falls outside.
 * Writes go straight to the file and invalidate the buffer. position_ and length_ live in memory,
 * so every transfer names its offset, and open must succeed before any read or write.
 */
#include "host/filesystem/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "host/filesystem/FileMode.h"
#include "host/utils/Endian.h"
#include "lang/Error.h"

namespace host::filesystem {

namespace {

constexpr int kEndOfFileId = 2030;
const char* const kEndOfFile = "Error #2030: End of file was encountered.";
constexpr int kNoFileId = 3003;
const char* const kNoFile = "Error #3003: File or directory does not exist.";
constexpr int kIoId = 2038;
const char* const kIo = "Error #2038: File I/O Error.";

// pread/pwrite of the whole range, retrying short transfers and interruptions.
bool readFully(int fd, void* dst, std::size_t count, std::uint64_t at) {
    auto* p = static_cast<std::uint8_t*>(dst);
    while (count > 0) {
        // pread leaves the descriptor's own offset alone; a return of 0 means the file ended
        // before count bytes arrived, which counts as failure.
        const ssize_t n = ::pread(fd, p, count, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        count -= static_cast<std::size_t>(n);
        at += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool writeFully(int fd, const void* src, std::size_t count, std::uint64_t at) {
    const auto* p = static_cast<const std::uint8_t*>(src);
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, p, count, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        count -= static_cast<std::size_t>(n);
        at += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

FileStream::~FileStream() { close(); }

void FileStream::open(const File& file, std::string_view fileMode) {
    int flags;
    bool readable = false, writable = false, append = false;
    if (fileMode == FileMode::READ) {
        flags = O_RDONLY;
        readable = true;
    } else if (fileMode == FileMode::WRITE) {
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        writable = true;
    } else if (fileMode == FileMode::UPDATE) {
        flags = O_RDWR | O_CREAT;
        readable = writable = true;
    } else if (fileMode == FileMode::APPEND) {
        flags = O_WRONLY | O_CREAT;
        writable = append = true;
    } else {
        // The mode is checked before close below, so a bad name leaves an already open stream as
        // it was.
        throw lang::ArgumentError("Error #2008: Parameter fileMode must be one of the accepted values.", 2008);
    }
    close();
    // 0644 applies only when O_CREAT makes the file; O_CLOEXEC keeps the descriptor out of spawned
    // programs.
    const int fd = ::open(file.path().c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == ENOENT) throw lang::IOError(kNoFile, kNoFileId);
        throw lang::IOError(kIo, kIoId);
    }
    struct stat st {};
    // Opening a directory read-only succeeds, so fstat is what rejects it.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw lang::IOError(kIo, kIoId);
    }
    fd_ = fd;
    readable_ = readable;
    writable_ = writable;
    append_ = append;
    length_ = static_cast<std::uint64_t>(st.st_size);
    position_ = append ? length_ : 0;
    bufStart_ = 0;
    bufLen_ = 0;
    if (readable_) buffer_.resize(kBufferSize);
}

void FileStream::close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    readable_ = writable_ = append_ = false;
    bufLen_ = 0;
    // Releasing the buffer means a closed stream holds no buffer memory; a second close only
    // resets the fields again.
    buffer_.clear();
    buffer_.shrink_to_fit();
}

void FileStream::setEndian(std::string_view value) {
    if (value == utils::Endian::bigEndian) {
        little_ = false;
    } else if (value == utils::Endian::littleEndian) {
        little_ = true;
    } else {
        throw lang::ArgumentError("Error #2008: Parameter endian must be one of the accepted values.", 2008);
    }
}

void FileStream::requireOpen() const {
    if (fd_ < 0) throw lang::IllegalOperationError("Error #2029: This FileStream object does not have a stream opened.", 2029);
}

void FileStream::throwEndOfFile() { throw lang::EOFError(kEndOfFile, kEndOfFileId); }
void FileStream::throwIo() { throw lang::IOError(kIo, kIoId); }

const std::uint8_t* FileStream::fill(std::size_t count) {
    requireOpen();
    if (!readable_) throwIo();
    // Written as a subtraction so position_ + count cannot overflow; it throws before any state
    // changes, keeping the position on EOF.
    if (position_ > length_ || length_ - position_ < count) throwEndOfFile();
    // Loads up to a full buffer, not just count bytes, so later small reads hit it: with 100 bytes
    // left and count 4, all 100 are loaded.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, length_ - position_));
    if (!readFully(fd_, buffer_.data(), n, position_)) throwIo();
    bufStart_ = position_;
    bufLen_ = n;
    return buffer_.data();
}

std::string FileStream::readUTF() {
    const std::uint64_t start = position_;
    const std::uint32_t length = readUnsignedShort();
    if (bytesAvailable() < length) {
        // readUnsignedShort already moved past the 2-byte prefix, so that move is undone: a prefix
        // of 10 with 4 bytes after it leaves the position where it started.
        position_ = start;
        throwEndOfFile();
    }
    return readUTFBytes(length);
}

std::string FileStream::readUTFBytes(std::uint32_t length) {
    if (length <= kBufferSize) {
        const std::uint8_t* p;
        // Text already buffered is decoded in place; otherwise fill reloads from position_, which
        // fits because length is at most the buffer size.
        if (position_ >= bufStart_ && position_ + length <= bufStart_ + bufLen_)
            p = buffer_.data() + (position_ - bufStart_);
        else
            p = fill(length);
        std::string text = utils::decodeText(p, length);
        position_ += length;
        return text;
    }
    std::vector<std::uint8_t> tmp(length);
    readInto(tmp.data(), length);
    return utils::decodeText(tmp.data(), tmp.size());
}

void FileStream::readInto(void* destination, std::size_t count) {
    requireOpen();
    if (!readable_) throwIo();
    if (position_ > length_ || length_ - position_ < count) throwEndOfFile();
    // Nothing to copy: the destination of an empty read may be null.
    if (count == 0) return;
    auto* dst = static_cast<std::uint8_t*>(destination);
    // Whatever the buffer already holds, then the rest straight from the file.
    if (position_ >= bufStart_ && position_ < bufStart_ + bufLen_) {
        const std::size_t have = std::min<std::size_t>(count, bufStart_ + bufLen_ - position_);
        std::memcpy(dst, buffer_.data() + (position_ - bufStart_), have);
        dst += have;
        count -= have;
        position_ += have;
    }
    if (count == 0) return;
    // A remainder under half the buffer refills it so following reads stay cheap. Larger ones
    // bypass it, and the old contents still match the file for their range.
    if (count < kBufferSize / 2) {
        fill(count);
        std::memcpy(dst, buffer_.data(), count);
    } else if (!readFully(fd_, dst, count, position_)) {
        throwIo();
    }
    position_ += count;
}

void FileStream::readBytes(utils::ByteArray& bytes, std::uint32_t offset, std::uint32_t length) {
    requireOpen();
    std::uint64_t n = length;
    // A length of 0 means everything left; with nothing left, nothing is copied and the array is
    // only grown to at least offset.
    if (n == 0) n = bytesAvailable();
    if (n > bytesAvailable()) throwEndOfFile();
    const std::uint64_t end = std::uint64_t(offset) + n;
    // The sum is taken in 64 bits, so an end past the 32-bit length limit is caught instead of
    // wrapping.
    if (end > std::numeric_limits<std::uint32_t>::max())
        throw lang::MemoryError("Error #1000: The system is out of memory.", 1000);
    if (bytes.length() < end) bytes.setLength(static_cast<std::uint32_t>(end));
    readInto(bytes.data() + offset, static_cast<std::size_t>(n));
}

void FileStream::skip(std::uint64_t count) {
    requireOpen();
    if (count > bytesAvailable()) throwEndOfFile();
    // The buffer is kept; reads compare position_ with bufStart_, so skipping past the buffer just
    // causes a refill.
    position_ += count;
}

void FileStream::writeRawBytes(const void* data, std::size_t count) {
    requireOpen();
    if (!writable_) throwIo();
    // In append mode each write goes to the current end, wherever the position was moved.
    if (append_) position_ = length_;
    if (count > 0 && !writeFully(fd_, data, count, position_)) throwIo();
    // The buffer may hold the old bytes of this range.
    bufLen_ = 0;
    position_ += count;
    // Writing past the old end extends the known length, so later reads of those bytes pass the
    // EOF checks.
    if (position_ > length_) length_ = position_;
}

}  // namespace host::filesystem
