#pragma once
// Writes timeline definitions (the byte code of a timeline object) as readable steps, and vector
// shapes into shape buffers, so that a test or the level-set generator states a movie in a few
// lines:
//
//   lvl::TimelineWriter t;                       // frame count: the frames written
//   t.place(40, 0, lvl::At{10, 20}).label(3).showFrame()
//    .move(0, lvl::At{30, 20}).stop().showFrame()
//    .end();
//   block.object(7, t.bytes());
//
// Names (labels, child names, sound names) are string-pool indexes. Nothing is checked: a test can
// write any operation anywhere, and `op`/`raw` write bytes that are no operation at all.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lvl/ByteWriter.h"
#include "lvl/LevelWriter.h"

namespace lvl {

// Opcodes of the timeline byte code.
namespace op {
inline constexpr std::uint8_t End = 0;
inline constexpr std::uint8_t PlaceObject = 1;
inline constexpr std::uint8_t MoveDepth = 2;
inline constexpr std::uint8_t RemoveDepth = 3;
inline constexpr std::uint8_t Label = 4;
inline constexpr std::uint8_t ReplaceObject = 5;
inline constexpr std::uint8_t StartSound = 6;
inline constexpr std::uint8_t LabelCallback = 7;
inline constexpr std::uint8_t SoundVBR = 8;
inline constexpr std::uint8_t SoundLNG = 9;
inline constexpr std::uint8_t PlaceNamed = 10;
inline constexpr std::uint8_t FPS = 30;
inline constexpr std::uint8_t FPSRange = 31;
inline constexpr std::uint8_t SlowFPS = 32;
inline constexpr std::uint8_t Stop = 33;
inline constexpr std::uint8_t Release = 34;
inline constexpr std::uint8_t Touchable = 35;
inline constexpr std::uint8_t Hide = 36;
inline constexpr std::uint8_t Show = 37;
inline constexpr std::uint8_t ShowFrame = 128;
}  // namespace op

// What a placed object is.
enum class Kind : std::uint8_t { Image = 0, Timeline = 1, Shape = 2 };

// The optional part of a place or move operation: each member that is set adds its operands.
struct At {
    std::optional<float> tx, ty;  // translation (either set: both written, the other 0)
    std::optional<float> a, d;    // scale part (either set: both written, the other 1)
    std::optional<float> b, c;    // rotation and skew part (either set: both written, the other 0)
    // Red, green, blue, alpha multipliers, then the four offsets.
    std::optional<std::array<float, 8>> color;
    std::optional<std::uint8_t> alpha;  // 0..255; written only without a colour transform
    // Extra flag bits to set (e.g. 0x80 with a colour transform: ignored by the reader).
    std::uint8_t extraFlags = 0;

    At() = default;
    At(float x, float y) : tx(x), ty(y) {}
    At& scale(float sx, float sy) { a = sx; d = sy; return *this; }
    At& skew(float b_, float c_) { b = b_; c = c_; return *this; }
    At& withAlpha(std::uint8_t value) { alpha = value; return *this; }
    At& withColor(std::array<float, 8> value) { color = value; return *this; }
};

class TimelineWriter : public ByteWriter {
public:
    // The frame count comes from the frames written unless `frames` is given.
    TimelineWriter() = default;
    explicit TimelineWriter(std::uint16_t frames) : frames_(frames) {}

    TimelineWriter& place(std::uint16_t id, std::uint16_t depth, const At& at = {}, Kind kind = Kind::Image);
    TimelineWriter& placeTimeline(std::uint16_t id, std::uint16_t depth, const At& at = {}) {
        return place(id, depth, at, Kind::Timeline);
    }
    TimelineWriter& placeShape(std::uint16_t id, std::uint16_t depth, const At& at = {}) {
        return place(id, depth, at, Kind::Shape);
    }
    TimelineWriter& placeNamed(std::uint8_t name, std::uint16_t id, std::uint16_t depth, const At& at = {},
                               Kind kind = Kind::Image);
    TimelineWriter& replace(std::uint16_t id, std::uint16_t depth, const At& at = {}, Kind kind = Kind::Image);
    // Object kind bits 3..7 for tests of undefined kinds.
    TimelineWriter& placeKind(std::uint8_t kindBits, std::uint16_t id, std::uint16_t depth, const At& at = {});
    TimelineWriter& move(std::uint16_t depth, const At& at = {});
    TimelineWriter& remove(std::uint16_t depth);
    TimelineWriter& label(std::uint8_t name);
    TimelineWriter& labelCallback() { return op(op::LabelCallback); }
    TimelineWriter& startSound(std::uint16_t soundId, std::uint16_t loops = 0, std::uint8_t group = 0,
                               std::uint16_t leftToLeft = 32768, std::uint16_t rightToRight = 32768);
    // The sound name + a variant number 0..variants.
    TimelineWriter& soundVariants(std::uint8_t name, std::uint8_t variants, std::optional<std::uint8_t> group = {});
    TimelineWriter& sound(std::uint8_t name, std::optional<std::uint8_t> group = {});
    TimelineWriter& fps(std::uint8_t value);
    TimelineWriter& fpsRange(std::uint8_t base, std::uint8_t span);
    TimelineWriter& slowFps(std::uint8_t span);
    TimelineWriter& stop() { return op(op::Stop); }
    TimelineWriter& release() { return op(op::Release); }
    TimelineWriter& touchable() { return op(op::Touchable); }
    TimelineWriter& hide() { return op(op::Hide); }
    TimelineWriter& show() { return op(op::Show); }
    TimelineWriter& showFrame();
    TimelineWriter& end() { return op(op::End); }
    // Any byte.
    TimelineWriter& op(std::uint8_t code) { u8(code); return *this; }

    // The definition: the u16 frame count, then the operations.
    std::vector<std::uint8_t> bytes() const;
    std::uint16_t framesWritten() const noexcept { return framesWritten_; }

private:
    void placement(std::uint16_t depth, const At& at, std::uint8_t kindBits);

    std::optional<std::uint16_t> frames_;
    std::uint16_t framesWritten_ = 0;
};

// Builds shape buffers: shapes are added as triangle lists with a colour per vertex, and each add
// returns the triangle range that a shape definition names.
class ShapeBufferWriter {
public:
    struct Vertex {
        float x, y;
        float r, g, b, a;  // 0..1, not premultiplied
    };
    struct Range {
        std::uint8_t buffer;
        std::uint32_t firstIndex;
        std::uint32_t numTriangles;
    };

    // Starts a new buffer pair; shapes go into the last one (the first is made on first use).
    ShapeBufferWriter& newBuffer();
    // Triangles: three indices each into `vertices`, which are appended to the buffer.
    Range triangles(std::span<const Vertex> vertices, std::span<const std::uint16_t> indices);
    // A rectangle of one colour (0xRRGGBB, alpha 0..1).
    Range rect(float x, float y, float width, float height, std::uint32_t rgb, float alpha = 1);
    // A convex polygon as a fan, of one colour.
    Range polygon(std::span<const std::array<float, 2>> points, std::uint32_t rgb, float alpha = 1);

    const std::vector<ShapeBuffer>& buffers() const noexcept { return buffers_; }
    std::vector<ShapeBuffer>& buffers() noexcept { return buffers_; }

private:
    std::vector<ShapeBuffer> buffers_;
};

}  // namespace lvl
