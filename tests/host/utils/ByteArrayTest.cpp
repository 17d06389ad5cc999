/*
 * Exercises ByteArray: typed reads and writes in both byte orders, length-prefixed and raw UTF-8
 * text, end-of-file and range errors that leave the position alone, length changes, and zlib or
 * raw-deflate decompression. Compressed input is made with zlib directly through pack, so
 * uncompress is checked against the library rather than against the array's own output. Error
 * cases check both the error type and its numeric ID, and that a failed call leaves contents and
 * position as they were.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/utils/ByteArray.h"
#include "lang/Error.h"

using host::utils::ByteArray;
using host::utils::CompressionAlgorithm;
using host::utils::Endian;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Copies the array's bytes so that expectations compare whole vectors.
Bytes contents(const ByteArray& b) { return b.bytes(); }

// One value of each kind: how to write it, its bytes in big-endian order, and how to check it
// when read back.
struct TypedCase {
    const char* name;
    std::function<void(ByteArray&)> write;
    Bytes bigEndianBytes;
    std::function<void(ByteArray&)> readAndCheck;
};

// Each case writes one value, and its bytes are listed big-endian. Writes keep only the low bits
// that fit the type, so 0x1FE as a byte is 0xFE and 0x1FFFE as a short is 0xFFFE. writeFloat
// rounds to single precision, so 0.1 reads back as the nearest float.
std::vector<TypedCase> typedCases() {
    return {
        {"byte -1", [](ByteArray& b) { b.writeByte(-1); }, {0xFF},
         [](ByteArray& b) { EXPECT_EQ(b.readUnsignedByte(), 255u); }},
        {"byte keeps the low 8 bits", [](ByteArray& b) { b.writeByte(0x1FE); }, {0xFE},
         [](ByteArray& b) { EXPECT_EQ(b.readUnsignedByte(), 254u); }},
        {"short -2", [](ByteArray& b) { b.writeShort(-2); }, {0xFF, 0xFE},
         [](ByteArray& b) { EXPECT_EQ(b.readShort(), -2); }},
        {"unsigned short keeps the low 16 bits", [](ByteArray& b) { b.writeShort(0x1FFFE); }, {0xFF, 0xFE},
         [](ByteArray& b) { EXPECT_EQ(b.readUnsignedShort(), 65534u); }},
        {"int", [](ByteArray& b) { b.writeInt(-123456789); }, {0xF8, 0xA4, 0x32, 0xEB},
         [](ByteArray& b) { EXPECT_EQ(b.readInt(), -123456789); }},
        {"unsigned int", [](ByteArray& b) { b.writeUnsignedInt(0xDEADBEEFu); }, {0xDE, 0xAD, 0xBE, 0xEF},
         [](ByteArray& b) { EXPECT_EQ(b.readUnsignedInt(), 0xDEADBEEFu); }},
        {"unsigned int read as int", [](ByteArray& b) { b.writeUnsignedInt(0xFFFFFFFFu); }, {0xFF, 0xFF, 0xFF, 0xFF},
         [](ByteArray& b) { EXPECT_EQ(b.readInt(), -1); }},
        {"float", [](ByteArray& b) { b.writeFloat(1.5); }, {0x3F, 0xC0, 0x00, 0x00},
         [](ByteArray& b) { EXPECT_EQ(b.readFloat(), 1.5); }},
        {"float rounds to single precision", [](ByteArray& b) { b.writeFloat(0.1); }, {0x3D, 0xCC, 0xCC, 0xCD},
         [](ByteArray& b) { EXPECT_EQ(b.readFloat(), 0.10000000149011612); }},
    };
}

TEST(ByteArray, TypedValuesRoundTripInBothByteOrders) {
    for (const std::string_view order : {Endian::bigEndian, Endian::littleEndian}) {
        for (const TypedCase& c : typedCases()) {
            SCOPED_TRACE(std::string(order) + ": " + c.name);
            ByteArray b;
            b.setEndian(order);
            c.write(b);
            // Reversing the whole list works because each case writes a single value.
            Bytes expected = c.bigEndianBytes;
            if (order == Endian::littleEndian) std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(contents(b), expected);
            // Both the write and the read leave the position just past the value, with nothing
            // left to read.
            EXPECT_EQ(b.position(), expected.size());
            b.setPosition(0);
            c.readAndCheck(b);
            EXPECT_EQ(b.position(), expected.size());
            EXPECT_EQ(b.bytesAvailable(), 0u);
        }
    }
}

TEST(ByteArray, SequencesAdvanceThePositionAndDefaultToBigEndian) {
    ByteArray b;
    // A new array is big-endian; the order can change between writes, so one array can mix both
    // orders.
    EXPECT_EQ(b.endian(), "bigEndian");
    b.writeShort(0x0102);
    b.setEndian(Endian::littleEndian);
    b.writeShort(0x0102);
    b.writeFloat(-0.0);
    b.writeUTF("ok");
    EXPECT_EQ(b.length(), 2u + 2u + 4u + 4u);
    // The twelve bytes are: 01 02 big-endian; 02 01 little-endian; -0.0 as a float, whose only set
    // bit is the sign in its last byte; then the UTF count 2 in little-endian order and the two
    // letters.
    EXPECT_EQ(contents(b), (Bytes{1, 2, 2, 1, 0, 0, 0, 0x80, 2, 0, 'o', 'k'}));
    b.setPosition(0);
    b.setEndian(Endian::bigEndian);
    EXPECT_EQ(b.readUnsignedShort(), 0x0102u);
    EXPECT_EQ(b.bytesAvailable(), 10u);
    // The second short was written little-endian, so reading it big-endian gives 0x0201.
    EXPECT_EQ(b.readUnsignedShort(), 0x0201u);
    b.setEndian(Endian::littleEndian);
    const double negativeZero = b.readFloat();
    EXPECT_EQ(negativeZero, 0.0);
    // signbit tells -0.0 from 0.0, which compare equal.
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_EQ(b.readUTF(), "ok");
}

TEST(ByteArray, UnknownByteOrderIsAnArgumentError) {
    ByteArray b;
    try {
        b.setEndian("middleEndian");
        FAIL() << "no error";
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.errorID(), 2008);
    }
    // A refused order keeps the previous one.
    EXPECT_EQ(b.endian(), Endian::bigEndian);
}

TEST(ByteArray, UtfWithMultibyteText) {
    const std::string text = "\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88 \xF0\x9F\x90\xB4";  // Czech + U+1F434
    for (const std::string_view order : {Endian::bigEndian, Endian::littleEndian}) {
        SCOPED_TRACE(std::string(order));
        ByteArray b;
        b.setEndian(order);
        b.writeUTF(text);
        ASSERT_EQ(b.length(), 2 + text.size());
        // The 2-byte prefix follows the array's byte order and must equal the UTF-8 byte count,
        // which for this text is larger than its character count.
        const std::uint32_t count = order == Endian::bigEndian ? (b.data()[0] << 8 | b.data()[1])
                                                               : (b.data()[1] << 8 | b.data()[0]);
        EXPECT_EQ(count, text.size());  // bytes, not characters
        // writeUTFBytes appends the text with no prefix, so reading it back needs the byte count.
        b.writeUTFBytes(text);
        b.setPosition(0);
        EXPECT_EQ(b.readUTF(), text);
        EXPECT_EQ(b.readUTFBytes(static_cast<std::uint32_t>(text.size())), text);
        EXPECT_EQ(b.bytesAvailable(), 0u);
    }
}

TEST(ByteArray, WriteUtfRejectsMoreThan65535Bytes) {
    ByteArray b;
    b.writeByte(7);
    const std::string longest(65535, 'x');
    // 65535 bytes is the most that the 16-bit count can hold, and it still fits.
    b.writeUTF(longest);
    EXPECT_EQ(b.length(), 1u + 2u + 65535u);
    try {
        // One more byte throws RangeError 2006 and writes nothing, neither the count nor the text.
        b.writeUTF(longest + "y");
        FAIL() << "no error";
    } catch (const lang::RangeError& e) {
        EXPECT_EQ(e.errorID(), 2006);
    }
    EXPECT_EQ(b.length(), 1u + 2u + 65535u);
    EXPECT_EQ(b.position(), b.length());
}

TEST(ByteArray, TextReadingSkipsTheMarkStopsAtZeroAndKeepsOtherBytesAsLatin1) {
    struct Case { const char* name; Bytes bytes; std::string text; };
    // Bytes that are not valid UTF-8 are each read as a Latin-1 character and emitted as UTF-8, so
    // 0xE9 becomes C3 A9 and a lone lead byte 0xC5 becomes C3 85. A leading byte order mark is
    // dropped, and a zero byte ends the text.
    const Case cases[] = {
        {"byte order mark", {0xEF, 0xBB, 0xBF, 'a', 'b'}, "ab"},
        {"zero byte ends the text", {'a', 0, 'b', 'c'}, "a"},
        {"stray Latin-1 byte", {'c', 'a', 'f', 0xE9}, "caf\xC3\xA9"},
        {"cut multibyte sequence", {0xC5, 'x'}, "\xC3\x85x"},
        {"encoded surrogate is not UTF-8", {0xED, 0xA0, 0x80}, "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"valid four-byte sequence", {0xF0, 0x9F, 0x90, 0xB4}, "\xF0\x9F\x90\xB4"},
        {"empty array without storage", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray b(c.bytes);
        EXPECT_EQ(b.readUTFBytes(b.length()), c.text);
        EXPECT_EQ(b.position(), c.bytes.size());  // the whole run is consumed
    }
    ByteArray fresh;
    // A zero-length read from a fresh array gives empty text.
    EXPECT_EQ(fresh.readUTFBytes(0), "");
}

TEST(ByteArray, ReadingPastTheEndThrowsAndKeepsThePosition) {
    struct Case { const char* name; std::function<void(ByteArray&)> read; };
    // Only three bytes remain at position 1, too few for the 4-byte reads; readUTF finds the count
    // 5 but only one byte of text after it.
    const Case cases[] = {
        {"int", [](ByteArray& b) { b.readInt(); }},
        {"unsigned int", [](ByteArray& b) { b.readUnsignedInt(); }},
        {"float", [](ByteArray& b) { b.readFloat(); }},
        {"UTF whose text is cut", [](ByteArray& b) { b.readUTF(); }},
        {"UTF bytes", [](ByteArray& b) { b.readUTFBytes(4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray b(Bytes{9, 0, 5, 'a'});  // at position 1: a UTF count of 5 with one byte of text
        b.setPosition(1);
        try {
            c.read(b);
            FAIL() << "no error";
        } catch (const lang::EOFError& e) {
            EXPECT_EQ(e.errorID(), 2030);
            EXPECT_EQ(e.toString(), "EOFError: Error #2030: End of file was encountered.");
        }
        // Each failed read puts the position back at 1, readUTF included, even though its count
        // was readable.
        EXPECT_EQ(b.position(), 1u);
    }

    ByteArray b(Bytes{1, 2});
    b.setPosition(10);  // beyond the end: nothing to read, nothing available
    EXPECT_EQ(b.bytesAvailable(), 0u);
    EXPECT_THROW(b.readUnsignedByte(), lang::EOFError);
    // A failed read past the end also keeps a position set beyond the length.
    EXPECT_EQ(b.position(), 10u);
}

TEST(ByteArray, LengthGrowsWithZerosAndTruncates) {
    ByteArray b(Bytes{1, 2, 3});
    // Growing pads the array with zeros.
    b.setLength(6);
    EXPECT_EQ(contents(b), (Bytes{1, 2, 3, 0, 0, 0}));
    b.setPosition(5);
    b.setLength(2);
    EXPECT_EQ(contents(b), (Bytes{1, 2}));
    EXPECT_EQ(b.position(), 2u);  // pulled back to the new end

    b.setPosition(5);  // a write beyond the end fills the gap with zeros
    b.writeByte(9);
    EXPECT_EQ(contents(b), (Bytes{1, 2, 0, 0, 0, 9}));
    b.setPosition(1);
    b.writeInt(0x0A0B0C0D);  // overwrites in place, grows only as far as needed
    EXPECT_EQ(contents(b), (Bytes{1, 0x0A, 0x0B, 0x0C, 0x0D, 9}));

    // at returns nullopt past the end instead of throwing; setAt past the end grows the array and
    // fills the gap at 6 and 7 with zeros.
    EXPECT_EQ(b.at(5), std::optional<std::uint8_t>(9));
    EXPECT_EQ(b.at(6), std::nullopt);
    b.setAt(8, 7);
    EXPECT_EQ(contents(b), (Bytes{1, 0x0A, 0x0B, 0x0C, 0x0D, 9, 0, 0, 7}));

    b.clear();
    EXPECT_EQ(b.length(), 0u);
    EXPECT_EQ(b.position(), 0u);
}

TEST(ByteArray, WriteRawBytesFromInsideTheArrayWhileItGrows) {
    // The source points into the array's own storage, and the write extends that same storage past
    // its end; bytes 1 and 2, which are 14 and 10, must be copied intact.
    ByteArray out(Bytes{13, 14, 10, 11});
    out.setPosition(4);
    out.writeRawBytes(out.data() + 1, 2);
    EXPECT_EQ(contents(out), (Bytes{13, 14, 10, 11, 14, 10}));
}

Bytes sampleData() {
    Bytes data;
    // 100000 bytes from a repeating pattern that changes every 1000 bytes; % binds tighter than ^,
    // so the XOR applies to the remainder.
    for (int i = 0; i < 100000; ++i) data.push_back(static_cast<std::uint8_t>((i * 7) % 251 ^ (i / 1000)));
    return data;
}

// `data` compressed by zlib itself: a zlib stream (header and checksum) or raw deflate.
Bytes pack(const Bytes& data, std::string_view algorithm = CompressionAlgorithm::zlib) {
    z_stream zs{};
    // Negative window bits make zlib write raw deflate with no header or checksum; 15 gives the
    // zlib wrapper.
    const int windowBits = algorithm == CompressionAlgorithm::deflate ? -15 : 15;
    EXPECT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound sizes the buffer so that a single Z_FINISH call completes the stream; the
    // buffer is then cut to the bytes produced.
    Bytes out(deflateBound(&zs, static_cast<uLong>(data.size())));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

TEST(ByteArray, UncompressReadsZlibAndRawDeflate) {
    for (const std::string_view algorithm : {CompressionAlgorithm::zlib, CompressionAlgorithm::deflate}) {
        SCOPED_TRACE(std::string(algorithm));
        const Bytes original = sampleData();
        ByteArray b(pack(original, algorithm));
        // uncompress works on the whole array whatever the position, and afterwards leaves the
        // position at 0.
        b.setPosition(17);
        b.uncompress(algorithm);
        EXPECT_EQ(b.position(), 0u);
        EXPECT_EQ(contents(b), original);
    }
    ByteArray b;
    // An empty array uncompresses to empty without error.
    b.uncompress();
    EXPECT_EQ(b.length(), 0u);
}

TEST(ByteArray, UncompressReadsAStreamMadeByZlibItself) {
    const std::string text = "A stream written elsewhere, read back here. A stream written elsewhere.";
    // compress2 writes a complete zlib stream in one call at level 9, which uncompress must read
    // with its default algorithm.
    Bytes packed(compressBound(static_cast<uLong>(text.size())));
    uLongf packedLength = static_cast<uLongf>(packed.size());
    ASSERT_EQ(compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(text.data()),
                        static_cast<uLong>(text.size()), 9),
              Z_OK);
    packed.resize(packedLength);
    ByteArray b(packed);
    b.uncompress();
    EXPECT_EQ(b.readUTFBytes(b.length()), text);
}

TEST(ByteArray, DamagedStreamsThrowAndLeaveTheArrayUnchanged) {
    const Bytes stream = pack(sampleData());
    const Bytes raw = pack(sampleData(), CompressionAlgorithm::deflate);

    struct Case { const char* name; Bytes bytes; std::string_view algorithm; };
    // The damaged inputs are a byte in the middle XORed with 0x55, a flipped last byte (part of
    // the zlib checksum), the stream cut to a third or to its 2-byte header, plain text, raw
    // deflate read as zlib (no zlib header), and raw deflate cut to 100 bytes.
    Bytes flipped = stream;
    flipped[flipped.size() / 2] ^= 0x55;
    Bytes badChecksum = stream;
    badChecksum.back() ^= 0x01;
    const Case cases[] = {
        {"flipped byte", flipped, CompressionAlgorithm::zlib},
        {"wrong checksum", badChecksum, CompressionAlgorithm::zlib},
        {"cut short", Bytes(stream.begin(), stream.begin() + stream.size() / 3), CompressionAlgorithm::zlib},
        {"header only", Bytes(stream.begin(), stream.begin() + 2), CompressionAlgorithm::zlib},
        {"not compressed", Bytes{'h', 'e', 'l', 'l', 'o'}, CompressionAlgorithm::zlib},
        {"raw deflate read as zlib", raw, CompressionAlgorithm::zlib},
        {"raw deflate cut short", Bytes(raw.begin(), raw.begin() + 100),
         CompressionAlgorithm::deflate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray b(c.bytes);
        b.setPosition(3);
        try {
            b.uncompress(c.algorithm);
            FAIL() << "no error";
        } catch (const lang::IOError& e) {
            EXPECT_EQ(e.errorID(), 2058);
            EXPECT_EQ(e.message(), "Error #2058: There was an error decompressing the data.");
        }
        // A failed uncompress keeps the compressed bytes and the position 3 that was set before
        // it.
        EXPECT_EQ(contents(b), c.bytes);
        EXPECT_EQ(b.position(), 3u);
    }
}

TEST(ByteArray, UncompressStopsAtItsOutputCap) {
    // A small stream that inflates to 4 MiB: past the cap it is an error and nothing changes.
    const Bytes packed = pack(Bytes(4u << 20));
    ByteArray b(packed);
    ASSERT_LT(packed.size(), 64u * 1024);
    try {
        // The second argument is the output cap in bytes; 1 MiB is below the 4 MiB result.
        b.uncompress("zlib", 1u << 20);
        FAIL() << "no error";
    } catch (const lang::IOError& e) {
        EXPECT_EQ(e.errorID(), 2058);
    }
    EXPECT_EQ(b.bytes(), packed);
    b.uncompress("zlib", 4u << 20);  // exactly the cap fits
    EXPECT_EQ(b.length(), 4u << 20);
    EXPECT_GE(ByteArray::kDefaultUncompressLimit, 64u << 20);
}

TEST(ByteArray, UnknownCompressionAlgorithmIsAnArgumentError) {
    ByteArray b(Bytes{1, 2, 3});
    // An unknown algorithm name throws and leaves the bytes untouched.
    EXPECT_THROW(b.uncompress("gzip"), lang::ArgumentError);
    EXPECT_EQ(contents(b), (Bytes{1, 2, 3}));
}

TEST(ByteArray, IsSharedByReference) {
    // Ref shares one array: writes through a are seen through alias, and both count as holders.
    lang::Ref<ByteArray> a = lang::make<ByteArray>();
    lang::Ref<ByteArray> alias = a;
    a->writeInt(5);
    EXPECT_EQ(alias->length(), 4u);
    EXPECT_EQ(a->refCount(), 2);
}

}  // namespace
