/*
 * Encodes timeline operations through the inherited ByteWriter: each builder method writes an
 * opcode from `op` and its operands, then returns the writer for chaining. The place, replace and
 * move operations share `placement`, which writes the depth, then a flag byte derived from the
 * `At` members that are set, then only the operands those flags announce. showFrame counts frames,
 * and bytes() puts that count, or the one given to the constructor, in front of the stream.
 * ShapeBufferWriter appends triangle lists to its last shape buffer and rebases their indices, so
 * each returned Range locates one shape's triangles.
 */
#include "lvl/TimelineWriter.h"

#include <stdexcept>

namespace lvl {

TimelineWriter& TimelineWriter::place(std::uint16_t id, std::uint16_t depth, const At& at, Kind kind) {
    u8(op::PlaceObject);
    u16(id);
    placement(depth, at, static_cast<std::uint8_t>(kind));
    return *this;
}

TimelineWriter& TimelineWriter::placeNamed(std::uint8_t name, std::uint16_t id, std::uint16_t depth, const At& at,
                                           Kind kind) {
    u8(op::PlaceNamed);
    u8(name);
    u16(id);
    placement(depth, at, static_cast<std::uint8_t>(kind));
    return *this;
}

TimelineWriter& TimelineWriter::replace(std::uint16_t id, std::uint16_t depth, const At& at, Kind kind) {
    u8(op::ReplaceObject);
    u16(id);
    placement(depth, at, static_cast<std::uint8_t>(kind));
    return *this;
}

TimelineWriter& TimelineWriter::placeKind(std::uint8_t kindBits, std::uint16_t id, std::uint16_t depth, const At& at) {
    u8(op::PlaceObject);
    u16(id);
    // Only the three low bits are kept, so a kind cannot reach the transform flags at 0x08 and
    // above; for example, 9 is written as kind 1.
    placement(depth, at, kindBits & 7);
    return *this;
}

TimelineWriter& TimelineWriter::move(std::uint16_t depth, const At& at) {
    u8(op::MoveDepth);
    // A move names no object id and writes kind bits 0.
    placement(depth, at, 0);
    return *this;
}

void TimelineWriter::placement(std::uint16_t depth, const At& at, std::uint8_t kindBits) {
    u16(depth);
    // For example, At{10, 20}.withAlpha(128) gives flags 0x08 | 0x80 = 0x88, then the operands tx
    // and ty as floats, then the byte 128.
    std::uint8_t flags = kindBits | at.extraFlags;
    if (at.tx || at.ty) flags |= 0x08;
    if (at.a || at.d) flags |= 0x10;
    if (at.b || at.c) flags |= 0x20;
    if (at.color)
        flags |= 0x40;
    else if (at.alpha)
        flags |= 0x80;
    u8(flags);
    if (flags & 0x08) {
        // value_or fills in the unset half of a pair, and also both halves when the flag came only
        // from extraFlags.
        f32(at.tx.value_or(0));
        f32(at.ty.value_or(0));
    }
    if (flags & 0x10) {
        f32(at.a.value_or(1));
        f32(at.d.value_or(1));
    }
    if (flags & 0x20) {
        f32(at.b.value_or(0));
        f32(at.c.value_or(0));
    }
    // 0x40 is tested first, so when extraFlags adds 0x80 beside a colour transform, only the eight
    // colour floats are written.
    if (flags & 0x40) {
        // If 0x40 was set through extraFlags alone, an identity transform is written: multipliers
        // 1 and offsets 0.
        const std::array<float, 8> color = at.color.value_or(std::array<float, 8>{1, 1, 1, 1, 0, 0, 0, 0});
        for (float v : color) f32(v);
    } else if (flags & 0x80) {
        // 255 is used when only extraFlags set 0x80.
        u8(at.alpha.value_or(255));
    }
}

TimelineWriter& TimelineWriter::remove(std::uint16_t depth) {
    u8(op::RemoveDepth);
    u16(depth);
    return *this;
}

TimelineWriter& TimelineWriter::label(std::uint8_t name) {
    u8(op::Label);
    u8(name);
    return *this;
}

TimelineWriter& TimelineWriter::startSound(std::uint16_t soundId, std::uint16_t loops, std::uint8_t group,
                                           std::uint16_t leftToLeft, std::uint16_t rightToRight) {
    u8(op::StartSound);
    u16(soundId);
    u16(loops);
    u8(group);
    u16(leftToLeft);
    u16(rightToRight);
    return *this;
}

// A presence byte of 0 or 1 comes first, and the group byte follows only when the presence byte is
// 1.
TimelineWriter& TimelineWriter::soundVariants(std::uint8_t name, std::uint8_t variants, std::optional<std::uint8_t> group) {
    u8(op::SoundVBR);
    u8(name);
    u8(variants);
    u8(group ? 1 : 0);
    if (group) u8(*group);
    return *this;
}

TimelineWriter& TimelineWriter::sound(std::uint8_t name, std::optional<std::uint8_t> group) {
    u8(op::SoundLNG);
    u8(name);
    u8(group ? 1 : 0);
    if (group) u8(*group);
    return *this;
}

TimelineWriter& TimelineWriter::fps(std::uint8_t value) {
    u8(op::FPS);
    u8(value);
    return *this;
}

TimelineWriter& TimelineWriter::fpsRange(std::uint8_t base, std::uint8_t span) {
    u8(op::FPSRange);
    u8(base);
    u8(span);
    return *this;
}

TimelineWriter& TimelineWriter::slowFps(std::uint8_t span) {
    u8(op::SlowFPS);
    u8(span);
    return *this;
}

TimelineWriter& TimelineWriter::showFrame() {
    u8(op::ShowFrame);
    // Only this method counts frames; op(op::ShowFrame) writes the same byte without counting it.
    ++framesWritten_;
    return *this;
}

std::vector<std::uint8_t> TimelineWriter::bytes() const {
    ByteWriter out;
    // A fresh writer is built on each call, so bytes() can be called again after more operations
    // are written.
    out.u16(frames_.value_or(framesWritten_));
    out.raw(bytes_);
    return out.bytes();
}

// --- shapes ---

ShapeBufferWriter& ShapeBufferWriter::newBuffer() {
    // Range stores the buffer index in one byte, so indices 0..254 are the most it can name.
    if (buffers_.size() >= 255) throw std::length_error("at most 255 shape buffers");
    buffers_.emplace_back();
    return *this;
}

ShapeBufferWriter::Range ShapeBufferWriter::triangles(std::span<const Vertex> vertices,
                                                      std::span<const std::uint16_t> indices) {
    if (buffers_.empty()) newBuffer();
    ShapeBuffer& buffer = buffers_.back();
    // Each vertex is stored as six floats, so size/6 is the vertex count. New indices are offset
    // by it: after one rect (4 vertices), a second rect's indices 0..3 become 4..7.
    const std::size_t base = buffer.vertices.size() / 6;
    // Keeps every rebased index base + i within uint16.
    if (base + vertices.size() > 65535) throw std::length_error("a shape buffer holds at most 65535 vertices");
    for (const Vertex& v : vertices) buffer.vertices.insert(buffer.vertices.end(), {v.x, v.y, v.r, v.g, v.b, v.a});
    const auto first = static_cast<std::uint32_t>(buffer.indices.size());
    for (std::uint16_t i : indices) buffer.indices.push_back(static_cast<std::uint16_t>(base + i));
    // firstIndex is an offset into the buffer's index list, and each triangle takes three indices.
    return {static_cast<std::uint8_t>(buffers_.size() - 1), first, static_cast<std::uint32_t>(indices.size() / 3)};
}

namespace {
ShapeBufferWriter::Vertex colored(float x, float y, std::uint32_t rgb, float alpha) {
    // For example, 0xFF8000 unpacks to r 1.0, g 128/255 ≈ 0.502 and b 0.
    return {x, y, ((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}
}  // namespace

ShapeBufferWriter::Range ShapeBufferWriter::rect(float x, float y, float width, float height, std::uint32_t rgb,
                                                 float alpha) {
    const Vertex v[] = {colored(x, y, rgb, alpha), colored(x + width, y, rgb, alpha),
                        colored(x, y + height, rgb, alpha), colored(x + width, y + height, rgb, alpha)};
    // Two triangles: top-left, top-right, bottom-left, and top-right, bottom-right, bottom-left.
    const std::uint16_t i[] = {0, 1, 2, 1, 3, 2};
    return triangles(v, i);
}

ShapeBufferWriter::Range ShapeBufferWriter::polygon(std::span<const std::array<float, 2>> points, std::uint32_t rgb,
                                                    float alpha) {
    std::vector<Vertex> v;
    std::vector<std::uint16_t> i;
    for (const auto& p : points) v.push_back(colored(p[0], p[1], rgb, alpha));
    // A fan from point 0, so n points give n − 2 triangles. With fewer than three points no
    // indices are written, but the vertices are still appended.
    for (std::size_t k = 1; k + 1 < points.size(); ++k)
        i.insert(i.end(), {0, static_cast<std::uint16_t>(k), static_cast<std::uint16_t>(k + 1)});
    return triangles(v, i);
}

}  // namespace lvl
