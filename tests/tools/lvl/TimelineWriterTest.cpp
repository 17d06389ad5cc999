// The timeline writer lays out each operation of the byte code exactly, with the frame count in
// front; the shape-buffer writer hands out the triangle ranges of the shapes it adds.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lvl/TimelineWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using lvl::At;
using lvl::TimelineWriter;

// The float's bytes are copied in host order, which is the order the writer's output is compared
// against.
Bytes f32(float v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Each case compares everything after the two-byte frame count with the exact bytes of its
// operations.
TEST(TimelineWriter, OperationsHaveTheirExactByteLayout) {
    struct Case {
        const char* name;
        TimelineWriter writer;
        Bytes expected;  // after the frame count
    };
    const std::array<float, 8> color{1, 2, 3, 4, 5, 6, 7, 8};
    Bytes colorBytes;
    // The eight colour floats in order, 32 bytes.
    for (float v : color) colorBytes = cat({colorBytes, f32(v)});
    std::vector<Case> cases;
    // Op 1, id 0x0102 as 2, 1, the u16 3, then a flag byte 0 because no transform is given.
    cases.push_back({"place, no part", TimelineWriter().place(0x0102, 3), {1, 2, 1, 3, 0, 0}});
    // Translation plus alpha gives flag 0x89, then x and y as floats and the alpha as one byte.
    cases.push_back({"place timeline with translation and alpha",
                     TimelineWriter().placeTimeline(5, 1, At(1.5f, -2).withAlpha(200)),
                     cat({{1, 5, 0, 1, 0, 0x89}, f32(1.5f), f32(-2), {200}})});
    // Scale plus skew gives flag 0x32, then the four floats in that order.
    cases.push_back({"shape with scale and skew", TimelineWriter().placeShape(7, 0, At().scale(2, 3).skew(0.5f, 0)),
                     cat({{1, 7, 0, 0, 0, 0x32}, f32(2), f32(3), f32(0.5f), f32(0)})});
    // With both set, only the colour flag 0x40 and its eight floats are written; the alpha byte is
    // dropped.
    cases.push_back({"colour wins over alpha", TimelineWriter().move(4, At().withColor(color).withAlpha(9)),
                     cat({{2, 4, 0, 0x40}, colorBytes})});
    cases.push_back({"named", TimelineWriter().placeNamed(9, 6, 2), {10, 9, 6, 0, 2, 0, 0}});
    cases.push_back({"replace", TimelineWriter().replace(6, 2), {5, 6, 0, 2, 0, 0}});
    cases.push_back({"remove, label, callback", TimelineWriter().remove(258).label(4).labelCallback(), {3, 2, 1, 4, 4, 7}});
    // The fields are u16 3, u16 2, one byte 1, then 16384 as 00 40 and 32768 as 00 80.
    cases.push_back({"start sound", TimelineWriter().startSound(3, 2, 1, 16384, 32768), {6, 3, 0, 2, 0, 1, 0, 64, 0, 128}});
    // A flag byte 0 or 1 tells whether the optional last byte follows.
    cases.push_back({"sound variants", TimelineWriter().soundVariants(5, 3).soundVariants(5, 3, 8), {8, 5, 3, 0, 8, 5, 3, 1, 8}});
    cases.push_back({"sound", TimelineWriter().sound(5).sound(5, 8), {9, 5, 0, 9, 5, 1, 8}});
    cases.push_back({"speeds", TimelineWriter().fps(30).fpsRange(10, 5).slowFps(4), {30, 30, 31, 10, 5, 32, 4}});
    cases.push_back({"flags and frame", TimelineWriter().stop().release().touchable().hide().show().showFrame().end(),
                     {33, 34, 35, 36, 37, 128, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.writer.bytes();
        // The frame count must be there before the slice below skips it.
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.end()), c.expected);
    }
}

// Without a count given, the frame count is the number of showFrame calls, as a little-endian u16;
// a count given to the constructor replaces it.
TEST(TimelineWriter, TheFrameCountIsTheFramesWrittenUnlessGiven) {
    TimelineWriter counted;
    counted.showFrame().showFrame().showFrame().end();
    EXPECT_EQ(counted.bytes()[0], 3);
    EXPECT_EQ(counted.bytes()[1], 0);
    // 0x0201 is written as 1, 2 although only one frame follows.
    EXPECT_EQ(TimelineWriter(0x0201).showFrame().bytes(), (Bytes{1, 2, 128}));
}

// A rectangle takes two triangles (6 indices); the pentagon's fan of three starts right after, at
// index 6; newBuffer starts again at buffer 1, index 0.
TEST(ShapeBufferWriter, ShapesGetTheirTriangleRangesInTheirBuffer) {
    lvl::ShapeBufferWriter w;
    const auto a = w.rect(0, 0, 10, 20, 0xFF8000, 0.5f);
    const std::array<std::array<float, 2>, 5> pentagon{{{0, 0}, {2, 0}, {3, 1}, {1, 2}, {-1, 1}}};
    const auto b = w.polygon(pentagon, 0x0000FF);
    w.newBuffer();
    const auto c = w.rect(1, 1, 1, 1, 0);
    EXPECT_EQ(a.buffer, 0);
    EXPECT_EQ(a.firstIndex, 0u);
    EXPECT_EQ(a.numTriangles, 2u);
    EXPECT_EQ(b.buffer, 0);
    EXPECT_EQ(b.firstIndex, 6u);
    EXPECT_EQ(b.numTriangles, 3u);
    EXPECT_EQ(c.buffer, 1);
    EXPECT_EQ(c.firstIndex, 0u);
    ASSERT_EQ(w.buffers().size(), 2u);
    const auto& first = w.buffers()[0];
    // The rectangle's 4 vertices plus the pentagon's 5, six floats each.
    EXPECT_EQ(first.vertices.size(), 9u * 6);
    // The pentagon's indices point past the rectangle's four vertices.
    EXPECT_EQ((std::vector<std::uint16_t>(first.indices.begin() + 6, first.indices.end())),
              (std::vector<std::uint16_t>{4, 5, 6, 4, 6, 7, 4, 7, 8}));
    // x, y, then the colour not premultiplied.
    EXPECT_EQ((std::vector<float>(first.vertices.begin(), first.vertices.begin() + 6)),
              (std::vector<float>{0, 0, 1, 128 / 255.0f, 0, 0.5f}));
}

}  // namespace
