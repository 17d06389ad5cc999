/*
 * Appends atlas commands to the inherited byte buffer. Each method writes its command byte, then
 * little-endian fields, and returns the writer for chaining. Movies take startMovie, one or more
 * frame calls and endMovie in that order, and finish() closes the sequence.
 */
#include "lvl/AtlasWriter.h"

namespace lvl {

AtlasWriter& AtlasWriter::image(std::uint16_t id, std::uint16_t x, std::uint16_t y, std::uint16_t width,
                                std::uint16_t height) {
    u8(atlasCmd::DefineImage).u16(id).u16(x).u16(y).u16(width).u16(height);
    return *this;
}

AtlasWriter& AtlasWriter::startMovie(std::string_view name) {
    u8(atlasCmd::StartMovie).utf(name);
    return *this;
}

AtlasWriter& AtlasWriter::frame(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) {
    u8(atlasCmd::AddMovieTexture).u16(x).u16(y).u16(width).u16(height);
    return *this;
}

// The untrimmed frame's offsets are written as signed 32-bit values, so they may be negative.
AtlasWriter& AtlasWriter::frame(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
                                std::int32_t frameX, std::int32_t frameY, std::uint16_t frameWidth,
                                std::uint16_t frameHeight) {
    u8(atlasCmd::AddMovieTextureWithFrame).u16(x).u16(y).u16(width).u16(height);
    i32(frameX).i32(frameY).u16(frameWidth).u16(frameHeight);
    return *this;
}

// Writes the label count as u16, then each label's frame number followed by its text.
AtlasWriter& AtlasWriter::endMovie(const std::vector<std::pair<std::uint16_t, std::string>>& labels) {
    u8(atlasCmd::EndMovie).u16(static_cast<std::uint16_t>(labels.size()));
    for (const auto& [frame, label] : labels) u16(frame).utf(label);
    return *this;
}

// Works on a copy, so more commands can follow and finish() can be called again.
std::vector<std::uint8_t> AtlasWriter::finish() const {
    std::vector<std::uint8_t> out = bytes_;
    out.push_back(atlasCmd::End);
    return out;
}

}  // namespace lvl
