#pragma once
// Writes level files: the three-byte header "LVL", then commands, each a code byte and its
// payload, little endian throughout (the codes and layouts: lvl/LevelFormat.h). Every command the
// game reads has a method that lays out its payload exactly; `code` and the ByteWriter primitives
// write anything else (damaged files for tests). `end()` writes the end code; nothing stops a
// caller from writing after it.
//
//   lvl::LevelWriter w;
//   w.useLevel("Poklop").stringPool({{0, "start"}}).end();
//   w.save(dataDir / "Data" / "Poklop_A.lvl");

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lvl/ByteWriter.h"
#include "lvl/LevelFormat.h"

namespace lvl {

// The content of a timeline-data block (commands 10 and 40): definitions in the order added, a
// name table and sound groups.
class TimelineBlock {
public:
    // Timeline byte code for definition `id`.
    TimelineBlock& object(std::uint16_t id, std::vector<std::uint8_t> byteCode);
    // A vector shape: a triangle range of shape buffer `buffer`.
    TimelineBlock& shape2(std::uint16_t id, std::uint8_t buffer, std::uint32_t firstIndex, std::uint32_t numTriangles);
    TimelineBlock& name(std::uint16_t id, std::string name);
    TimelineBlock& soundGroup(std::uint8_t group, std::string name);
    // The u32 that readers skip.
    TimelineBlock& header(std::uint32_t value);

    // The block's bytes (without the command code).
    void writeTo(ByteWriter& out) const;

private:
    std::uint32_t header_ = 0;
    ByteWriter definitions_;
    std::vector<std::pair<std::uint16_t, std::string>> names_;
    std::vector<std::pair<std::uint8_t, std::string>> groups_;
};

// One vector-shape buffer: vertices of six 32-bit floats each, and 16-bit indices.
struct ShapeBuffer {
    std::vector<float> vertices;  // a multiple of 6 values
    std::vector<std::uint16_t> indices;
};

class LevelWriter : public ByteWriter {
public:
    // Starts with the header "LVL".
    LevelWriter();
    // A writer with no header (damaged files).
    struct NoHeader {};
    explicit LevelWriter(NoHeader) {}

    // The primitives, returning this writer so that commands and raw bytes chain.
    LevelWriter& u8(std::uint8_t v) { ByteWriter::u8(v); return *this; }
    LevelWriter& i8(std::int8_t v) { ByteWriter::i8(v); return *this; }
    LevelWriter& u16(std::uint16_t v) { ByteWriter::u16(v); return *this; }
    LevelWriter& i16(std::int16_t v) { ByteWriter::i16(v); return *this; }
    LevelWriter& u32(std::uint32_t v) { ByteWriter::u32(v); return *this; }
    LevelWriter& i32(std::int32_t v) { ByteWriter::i32(v); return *this; }
    LevelWriter& f32(float v) { ByteWriter::f32(v); return *this; }
    LevelWriter& utf(std::string_view text) { ByteWriter::utf(text); return *this; }
    LevelWriter& raw(std::span<const std::uint8_t> bytes) { ByteWriter::raw(bytes); return *this; }
    LevelWriter& raw(std::string_view bytes) { ByteWriter::raw(bytes); return *this; }
    LevelWriter& sized(std::span<const std::uint8_t> bytes) { ByteWriter::sized(bytes); return *this; }

    LevelWriter& code(std::uint8_t command) { return u8(command); }
    LevelWriter& end() { return code(cmd::End); }

    LevelWriter& useLevel(std::string_view level);
    // A base texture: name, kind byte, u32 length and the data.
    LevelWriter& textureData(std::string_view name, std::uint8_t kind, std::span<const std::uint8_t> data);
    LevelWriter& loadSWF(std::string_view id, std::span<const std::uint8_t> data);
    LevelWriter& timelineData(const TimelineBlock& block) { return timeline(cmd::TimelineData, block); }
    LevelWriter& timelineData2(const TimelineBlock& block) { return timeline(cmd::TimelineData2, block); }
    LevelWriter& defineSound(std::string_view name, std::int16_t id, std::span<const std::uint8_t> data);
    LevelWriter& defineSoundLoop(std::string_view name, std::span<const std::uint8_t> data, std::uint32_t ignored = 0);
    LevelWriter& defineSoundRAW(std::string_view name, std::span<const std::uint8_t> data);
    LevelWriter& walkData() { return code(cmd::WalkData); }
    LevelWriter& pathData() { return code(cmd::PathData); }
    LevelWriter& imageNames(const std::vector<std::pair<std::string, std::int16_t>>& entries);
    LevelWriter& stringPool(const std::vector<std::pair<std::int16_t, std::string>>& entries);
    // At most 255 buffers; an empty list writes the count 0 alone.
    LevelWriter& shapeBuffers(const std::vector<ShapeBuffer>& buffers);
    LevelWriter& packedAssets(std::string_view atlas, std::span<const std::uint8_t> data);
    LevelWriter& useTexture(std::string_view atlas);

private:
    LevelWriter& timeline(std::uint8_t command, const TimelineBlock& block);
};

}  // namespace lvl
