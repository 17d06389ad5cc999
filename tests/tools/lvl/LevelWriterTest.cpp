// The writer lays out every command byte for byte as the level-file format gives it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lvl/LevelWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using lvl::LevelWriter;

// The bytes after the header.
Bytes body(const LevelWriter& w) {
    // This also checks that every writer built with the default constructor starts with the header
    // "LVL".
    EXPECT_EQ(Bytes(w.bytes().begin(), w.bytes().begin() + 3), (Bytes{'L', 'V', 'L'}));
    return Bytes(w.bytes().begin() + 3, w.bytes().end());
}

// Strings are a little-endian u16 length then their bytes, as in "Les" giving 3, 0; payloads are a
// u32 length then the data.
TEST(LevelWriter, CommandsHaveTheirExactByteLayout) {
    const Bytes data = {0xAA, 0xBB};
    struct Case {
        const char* name;
        LevelWriter writer;
        Bytes expected;
    };
    std::vector<Case> cases;
    cases.push_back({"end", LevelWriter().end(), {0}});
    cases.push_back({"use level", LevelWriter().useLevel("Les"), {1, 3, 0, 'L', 'e', 's'}});
    // The 2 after 'T' is the second argument; the 2, 0, 0, 0 after it is the payload length.
    cases.push_back({"texture", LevelWriter().textureData("T", 2, data), {2, 1, 0, 'T', 2, 2, 0, 0, 0, 0xAA, 0xBB}});
    cases.push_back({"movie file", LevelWriter().loadSWF("M", data), {8, 1, 0, 'M', 2, 0, 0, 0, 0xAA, 0xBB}});
    // -2 is written as an i16 in two's complement, FE FF, ahead of the payload length.
    cases.push_back({"sound", LevelWriter().defineSound("S", -2, data),
                     {15, 1, 0, 'S', 0xFE, 0xFF, 2, 0, 0, 0, 0xAA, 0xBB}});
    // 0x01020304 is written little-endian as 4, 3, 2, 1, between the name and the payload length.
    cases.push_back({"sound loop", LevelWriter().defineSoundLoop("S", data, 0x01020304),
                     {17, 1, 0, 'S', 4, 3, 2, 1, 2, 0, 0, 0, 0xAA, 0xBB}});
    cases.push_back({"raw sound", LevelWriter().defineSoundRAW("S", data), {18, 1, 0, 'S', 2, 0, 0, 0, 0xAA, 0xBB}});
    // Walk and path data are lone code bytes with no payload.
    cases.push_back({"walk and path", LevelWriter().walkData().pathData(), {20, 25}});
    // A u16 count, then each name and an i16: 300 = 0x012C becomes 2C 01, and -1 becomes FF FF.
    cases.push_back({"image names", LevelWriter().imageNames({{"a", 300}, {"b", -1}}),
                     {30, 2, 0, 1, 0, 'a', 0x2C, 0x01, 1, 0, 'b', 0xFF, 0xFF}});
    cases.push_back({"string pool", LevelWriter().stringPool({{254, "x"}}), {31, 1, 0, 254, 0, 1, 0, 'x'}});
    // The shape-buffer count is a single byte, which is why 256 buffers are refused below.
    cases.push_back({"no shape buffers", LevelWriter().shapeBuffers({}), {41, 0}});
    // One vertex is six floats (1.0f is 00 00 80 3F), preceded by a u32 vertex count and followed
    // by a u32 index count and u16 indices.
    cases.push_back({"shape buffers", LevelWriter().shapeBuffers({lvl::ShapeBuffer{{1, 0, 0, 0, 0, 0}, {7}}}),
                     {41, 1, 1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      0, 0, 1, 0, 0, 0, 7, 0}});
    cases.push_back({"atlas", LevelWriter().packedAssets("A", data), {102, 1, 0, 'A', 2, 0, 0, 0, 0xAA, 0xBB}});
    cases.push_back({"use texture", LevelWriter().useTexture("A"), {103, 1, 0, 'A'}});
    cases.push_back({"timeline data",
                     LevelWriter().timelineData(lvl::TimelineBlock()
                                                    .header(5)
                                                    .object(0x0102, {1, 0})
                                                    .shape2(3, 4, 5, 6)
                                                    .name(0x0102, "n")
                                                    .soundGroup(2, "g")),
                     {10, 5, 0, 0, 0,                                  // ignored u32
                      11, 2, 1, 2, 0, 0, 0, 1, 0,                      // definition 0x0102, 2 bytes
                      13, 3, 0, 4, 5, 0, 0, 0, 6, 0, 0, 0,             // shape 3: buffer 4, from 5, 6 triangles
                      0,                                               // end of definitions
                      1, 0, 0, 0, 2, 1, 1, 0, 'n',                     // one name
                      1, 0, 0, 0, 2, 1, 0, 'g'}});                     // one sound group
    // An empty block still carries every section: the u32, the 0 that ends the definitions, and
    // zero counts of names and sound groups, 14 bytes with the code.
    cases.push_back({"second timeline code", LevelWriter().timelineData2(lvl::TimelineBlock()),
                     {40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body(c.writer), c.expected);
    }
}

// 65536 overflows the u16 string length, 256 overflows the u8 buffer count, and three floats are
// not whole six-float vertices.
TEST(LevelWriter, RefusesWhatTheFormatCannotHold) {
    EXPECT_THROW(LevelWriter().useLevel(std::string(65536, 'x')), std::length_error);
    EXPECT_THROW(LevelWriter().shapeBuffers(std::vector<lvl::ShapeBuffer>(256)), std::length_error);
    EXPECT_THROW(LevelWriter().shapeBuffers({lvl::ShapeBuffer{{1, 2, 3}, {}}}), std::invalid_argument);
    EXPECT_EQ(LevelWriter(LevelWriter::NoHeader{}).size(), 0u);
}

}  // namespace
