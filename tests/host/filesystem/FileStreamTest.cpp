/*
 * Checks FileStream on files written into a temporary directory for each test: typed reads in both
 * byte orders, end-of-file errors that leave the position unchanged, bulk reads of more bytes than
 * one buffer holds, and the four open modes. The fixture's write helper puts raw bytes into a file
 * and returns a File for it. Every test drives one shared stream, and each open starts again at
 * the start of the file, or at its end in append mode.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TemporaryDirectory.h"
#include "host/filesystem/File.h"
#include "host/filesystem/FileMode.h"
#include "host/filesystem/FileStream.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"

namespace {

using host::filesystem::File;
using host::filesystem::FileMode;
using host::filesystem::FileStream;

class FileStreamTest : public testing::Test {
protected:
    // Writes the bytes as a new file in the temporary directory and returns a File naming it.
    lang::Ref<File> write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = std::filesystem::path(dir.path()) / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return lang::make<File>(path);
    }
    km2test::TemporaryDirectory dir;
    // One stream, opened again by tests as needed without a close in between.
    FileStream fs;
};

// 0xFF read as a signed byte gives -1, and 01 02 big-endian gives 0x0102. After switching order,
// 02 01 gives 0x0102 and 80 00 00 00 gives 0x80. readUTF then takes the length 5 from 05 00 and
// reads five bytes, the last of them a zero.
TEST_F(FileStreamTest, TypedReadsInBothByteOrders) {
    const auto file = write("t.bin", {0xFF, 0x01, 0x02, 0x02, 0x01, 0x80, 0x00, 0x00, 0x00, 0x05, 0x00, 'a', 'b',
                                      0xC3, 0xA9, 0x00});
    fs.open(*file, FileMode::READ);
    EXPECT_EQ(fs.readByte(), -1);
    EXPECT_EQ(fs.readUnsignedShort(), 0x0102u);  // big endian by default
    fs.setEndian("littleEndian");
    EXPECT_EQ(fs.readShort(), 0x0102);
    EXPECT_EQ(fs.readUnsignedInt(), 0x80u);
    EXPECT_EQ(fs.readUTF(), "ab\xC3\xA9");
    EXPECT_EQ(fs.bytesAvailable(), 0u);  // the zero byte ended the text but was read
    EXPECT_THROW(fs.setEndian("middle"), lang::ArgumentError);
}

// After skipping 3 bytes, three remain: 05 00 'x'. The string length 5 needs five bytes, and an
// unsigned int needs four, so both fail and the position stays 3.
TEST_F(FileStreamTest, EndOfFileLeavesThePositionWhereItWas) {
    const auto file = write("short.bin", {0x01, 0x02, 0x03, 0x05, 0x00, 'x'});
    fs.open(*file, FileMode::READ);
    fs.setEndian("littleEndian");
    fs.skip(3);
    // A string whose length runs past the end, a wide integer, bulk reads: all fail where they stand.
    try {
        fs.readUTF();
        FAIL() << "no error";
    } catch (const lang::EOFError& e) {
        EXPECT_EQ(e.message(), "Error #2030: End of file was encountered.");
        EXPECT_EQ(e.errorID(), 2030);
    }
    EXPECT_EQ(fs.position(), 3u);
    EXPECT_THROW(fs.readUnsignedInt(), lang::EOFError);
    EXPECT_EQ(fs.position(), 3u);
    std::uint8_t heap[8] = {};
    EXPECT_THROW(fs.readInto(heap, 4), lang::EOFError);
    EXPECT_THROW(fs.skip(4), lang::EOFError);
    EXPECT_EQ(fs.position(), 3u);
    fs.readInto(heap, 3);
    EXPECT_EQ(heap[0], 0x05);
    EXPECT_EQ(heap[2], 'x');
    // Empty reads at the end (an empty name in a level file) read nothing and need no buffer.
    fs.readInto(nullptr, 0);
    EXPECT_EQ(fs.readUTFBytes(0), "");
    // The empty reads leave the position at the file size, 6.
    EXPECT_EQ(fs.position(), 6u);
    EXPECT_THROW(fs.readByte(), lang::EOFError);
}

// The file holds 200000 bytes, each byte i*7 truncated to 8 bits. After one byte, readBytes copies
// bytes[1..100000] into the target at offset 2 without moving its position. Then readInto takes
// the remaining 99999 bytes.
TEST_F(FileStreamTest, BulkReadsAcrossTheBufferIntoByteArraysAndMemory) {
    std::vector<std::uint8_t> bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    const auto file = write("big.bin", bytes);
    fs.open(*file, FileMode::READ);
    fs.readByte();  // the buffer now holds the start
    host::utils::ByteArray target;
    target.writeUTFBytes("ab");
    fs.readBytes(target, 2, 100000);
    EXPECT_EQ(target.length(), 100002u);
    EXPECT_EQ(target.position(), 2u);
    EXPECT_EQ(target.data()[2], bytes[1]);
    EXPECT_EQ(target.data()[100001], bytes[100000]);
    std::vector<std::uint8_t> rest(bytes.size() - 100001);
    fs.readInto(rest.data(), rest.size());
    EXPECT_EQ(rest.back(), bytes.back());
    EXPECT_EQ(rest.front(), bytes[100001]);
    // A skip across the buffer's edge, then a read that straddles it.
    fs.open(*file, FileMode::READ);
    fs.readByte();
    // One byte plus 65534 skipped puts the position at 65535, so the big-endian short is made of
    // bytes[65535] and bytes[65536].
    fs.skip(65534);
    EXPECT_EQ(fs.readUnsignedShort(), (std::uint32_t(bytes[65535]) << 8) | bytes[65536]);
}

// WRITE makes a 7-byte file that cannot be read, and a closed stream refuses reads. UPDATE writes
// "!" over the byte at position 2, giving "k2!save". APPEND adds "d" at the end, which gives
// "k2!saved". A missing file or a directory gives IOError, and an unknown mode name gives
// ArgumentError.
TEST_F(FileStreamTest, WritesThenReadsBackAndModesBehave) {
    const lang::Ref<File> file = lang::make<File>(std::filesystem::path(dir.path()) / "save.bin");
    fs.open(*file, FileMode::WRITE);
    fs.writeUTFBytes("k2 save");
    EXPECT_THROW(fs.readByte(), lang::IOError);  // write-only
    fs.close();
    EXPECT_EQ(file->size(), 7);
    EXPECT_THROW(fs.readByte(), lang::IllegalOperationError);

    fs.open(*file, FileMode::UPDATE);
    EXPECT_EQ(fs.readUTFBytes(2), "k2");
    fs.writeUTFBytes("!");  // in place, after what was read
    EXPECT_EQ(fs.readUTFBytes(4), "save");  // the read buffer goes on past the write

    fs.open(*file, FileMode::APPEND);
    fs.writeUTFBytes("d");
    fs.close();
    fs.open(*file, FileMode::READ);
    EXPECT_EQ(fs.readUTFBytes(8), "k2!saved");

    try {
        fs.open(*lang::make<File>(std::filesystem::path(dir.path()) / "missing.bin"), FileMode::READ);
        FAIL() << "no error";
    } catch (const lang::IOError& e) {
        EXPECT_EQ(e.message(), "Error #3003: File or directory does not exist.");
    }
    EXPECT_THROW(fs.open(*lang::make<File>(std::filesystem::path(dir.path())), FileMode::READ), lang::IOError);  // a directory
    EXPECT_THROW(fs.open(*file, "readwrite"), lang::ArgumentError);
}

}  // namespace
