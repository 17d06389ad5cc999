/*
 * Builds level packs byte by byte on top of ByteWriter. Each LevelWriter method writes one command
 * code followed by its payload in the same field order that the LevelFormat.h layouts describe, so
 * readPack can walk the result. TimelineBlock gathers a timeline block's definitions, names and
 * sound groups in separate buffers, and writes them in layout order only when `writeTo` is called.
 * Because of this, the three kinds of entries may be added in any interleaving.
 */
#include "lvl/LevelWriter.h"

#include <stdexcept>

namespace lvl {

TimelineBlock& TimelineBlock::object(std::uint16_t id, std::vector<std::uint8_t> byteCode) {
    // Definitions are encoded at once into their own buffer, in call order; the sub-command end
    // code is added only in writeTo.
    definitions_.u8(timelineCmd::TimelineObject).u16(id).sized(byteCode);
    return *this;
}

TimelineBlock& TimelineBlock::shape2(std::uint16_t id, std::uint8_t buffer, std::uint32_t firstIndex,
                                     std::uint32_t numTriangles) {
    definitions_.u8(timelineCmd::TimelineShape2).u16(id).u8(buffer).u32(firstIndex).u32(numTriangles);
    return *this;
}

TimelineBlock& TimelineBlock::name(std::uint16_t id, std::string name) {
    names_.emplace_back(id, std::move(name));
    return *this;
}

TimelineBlock& TimelineBlock::soundGroup(std::uint8_t group, std::string name) {
    groups_.emplace_back(group, std::move(name));
    return *this;
}

TimelineBlock& TimelineBlock::header(std::uint32_t value) {
    header_ = value;
    return *this;
}

// The field order here is that of layout::kTimelineData: the u32, the sub-commands closed by their
// end code, then two u32-counted tables.
void TimelineBlock::writeTo(ByteWriter& out) const {
    out.u32(header_);
    out.raw(definitions_.bytes());
    out.u8(timelineCmd::End);
    out.u32(static_cast<std::uint32_t>(names_.size()));
    for (const auto& [id, name] : names_) out.u16(id).utf(name);
    out.u32(static_cast<std::uint32_t>(groups_.size()));
    for (const auto& [group, name] : groups_) out.u8(group).utf(name);
}

// Every default-constructed writer starts with the header, so commands can be chained straight
// away.
LevelWriter::LevelWriter() { raw(std::string_view("LVL")); }

LevelWriter& LevelWriter::useLevel(std::string_view level) {
    code(cmd::UseLevel).utf(level);
    return *this;
}

LevelWriter& LevelWriter::textureData(std::string_view name, std::uint8_t kind, std::span<const std::uint8_t> data) {
    code(cmd::TextureData).utf(name).u8(kind).sized(data);
    return *this;
}

LevelWriter& LevelWriter::loadSWF(std::string_view id, std::span<const std::uint8_t> data) {
    code(cmd::LoadSWF).utf(id).sized(data);
    return *this;
}

LevelWriter& LevelWriter::defineSound(std::string_view name, std::int16_t id, std::span<const std::uint8_t> data) {
    // The id is written as i16 while the table reads a U16; the two bytes are the same.
    code(cmd::DefineSound).utf(name).i16(id).sized(data);
    return *this;
}

LevelWriter& LevelWriter::defineSoundLoop(std::string_view name, std::span<const std::uint8_t> data,
                                          std::uint32_t ignored) {
    code(cmd::DefineSoundLoop).utf(name).u32(ignored).sized(data);
    return *this;
}

LevelWriter& LevelWriter::defineSoundRAW(std::string_view name, std::span<const std::uint8_t> data) {
    code(cmd::DefineSoundRAW).utf(name).sized(data);
    return *this;
}

LevelWriter& LevelWriter::imageNames(const std::vector<std::pair<std::string, std::int16_t>>& entries) {
    // The reader treats this count as a signed 16-bit value, so 0x8000 entries would read back as
    // -32768 and fail; 0x7FFF is the largest count that survives.
    if (entries.size() > 0x7FFF) throw std::length_error("too many image names for one command");
    code(cmd::ImageNames).i16(static_cast<std::int16_t>(entries.size()));
    for (const auto& [name, id] : entries) utf(name).i16(id);
    return *this;
}

LevelWriter& LevelWriter::stringPool(const std::vector<std::pair<std::int16_t, std::string>>& entries) {
    if (entries.size() > 0x7FFF) throw std::length_error("too many strings for one command");
    code(cmd::StringPool).i16(static_cast<std::int16_t>(entries.size()));
    for (const auto& [index, text] : entries) i16(index).utf(text);
    return *this;
}

// Every vertex array is written before any index array, matching a Count8 followed by two Arrays
// fields in kShapeBuffers.
LevelWriter& LevelWriter::shapeBuffers(const std::vector<ShapeBuffer>& buffers) {
    if (buffers.size() > 255) throw std::length_error("at most 255 shape buffers");
    code(cmd::ShapeBuffers).u8(static_cast<std::uint8_t>(buffers.size()));
    for (const ShapeBuffer& b : buffers) {
        if (b.vertices.size() % 6 != 0) throw std::invalid_argument("shape vertices come in sixes");
        // The count is in vertices, not floats: 12 floats write the count 2, followed by 48 bytes,
        // which is what the reader's 24-byte items expect.
        u32(static_cast<std::uint32_t>(b.vertices.size() / 6));
        for (float v : b.vertices) f32(v);
    }
    for (const ShapeBuffer& b : buffers) {
        u32(static_cast<std::uint32_t>(b.indices.size()));
        for (std::uint16_t i : b.indices) u16(i);
    }
    return *this;
}

LevelWriter& LevelWriter::packedAssets(std::string_view atlas, std::span<const std::uint8_t> data) {
    code(cmd::PackedAssets).utf(atlas).sized(data);
    return *this;
}

LevelWriter& LevelWriter::useTexture(std::string_view atlas) {
    code(cmd::UseTexture).utf(atlas);
    return *this;
}

LevelWriter& LevelWriter::timeline(std::uint8_t command, const TimelineBlock& block) {
    // Commands 10 and 40 share one payload layout, so the code is the only difference between
    // them.
    code(command);
    block.writeTo(*this);
    return *this;
}

}  // namespace lvl
