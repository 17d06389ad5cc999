/*
 * Writes movie files in the FWS/CWS container. `sound` and `clip` append definition tags to
 * `definitions_` and hand out character ids from `nextId_`, which starts at 1. `place` and `tag`
 * append to the root timeline buffer `root_`. `finish` lays out the stage rectangle, frame rate
 * and frame count, then the definitions, then the root tags and `rootFrames` ShowFrame tags. It is
 * const, so it can be called more than once.
 */
#include "lvl/MovieWriter.h"

#include <zlib.h>

#include <stdexcept>

namespace lvl {

namespace {

// Bit-packed fields, most significant bit first, padded to a byte.
class BitWriter {
public:
    // Bits go in from the most significant bit of value downward, and a full byte is flushed as
    // soon as 8 bits are held.
    void bits(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            acc_ = static_cast<std::uint8_t>((acc_ << 1) | ((value >> i) & 1u));
            if (++used_ == 8) flush();
        }
    }
    std::vector<std::uint8_t> done() {
        if (used_) {
            // A partial byte is padded with zero bits on the right: 3 bits 101 become 10100000.
            acc_ = static_cast<std::uint8_t>(acc_ << (8 - used_));
            flush();
        }
        return std::move(out_);
    }

private:
    void flush() {
        out_.push_back(acc_);
        acc_ = 0;
        used_ = 0;
    }
    std::vector<std::uint8_t> out_;
    std::uint8_t acc_ = 0;
    int used_ = 0;
};

}  // namespace

MovieWriter::MovieWriter(std::uint16_t frameRate, std::uint16_t width, std::uint16_t height)
    : frameRate_(frameRate), width_(width), height_(height) {}

void MovieWriter::writeTag(ByteWriter& out, std::uint16_t code, std::span<const std::uint8_t> body) {
    // The tag header packs the code into the top 10 bits and the length into the low 6. A length
    // of 63 marks the long form, so a body of exactly 63 bytes needs the extra u32; an empty
    // ShowFrame header is 0x0040.
    if (body.size() < 63) {
        out.u16(static_cast<std::uint16_t>((code << 6) | body.size()));
    } else {
        out.u16(static_cast<std::uint16_t>((code << 6) | 63)).u32(static_cast<std::uint32_t>(body.size()));
    }
    out.raw(body);
}

std::uint16_t MovieWriter::sound(std::span<const std::uint8_t> mp3, std::uint32_t sampleCount) {
    const std::uint16_t id = nextId_++;
    ByteWriter body;
    // MP3 (format 2), 44.1 kHz, 16 bit, stereo.
    body.u16(id).u8(0x2F).u32(sampleCount).i16(0).raw(mp3);
    writeTag(definitions_, movieTag::DefineSound, body.bytes());
    return id;
}

std::uint16_t MovieWriter::clip(const std::vector<Frame>& frames) {
    if (frames.empty()) throw std::invalid_argument("a clip has at least one frame");
    // The clip takes its id only after the empty-frames check has passed.
    const std::uint16_t id = nextId_++;
    ByteWriter body;
    body.u16(id).u16(static_cast<std::uint16_t>(frames.size()));
    for (const Frame& frame : frames) {
        for (const SoundStart& s : frame.sounds) {
            ByteWriter info;
            info.u16(s.sound);
            // Stop wins over loops when both are set.
            if (s.stop) {
                info.u8(0x20);
            } else if (s.loops) {
                info.u8(0x04).u16(s.loops);
            } else {
                info.u8(0);
            }
            writeTag(body, movieTag::StartSound, info.bytes());
        }
        // Each frame's sound tags come before the ShowFrame that closes the frame.
        writeTag(body, movieTag::ShowFrame, {});
    }
    writeTag(body, movieTag::End, {});
    writeTag(definitions_, movieTag::DefineSprite, body.bytes());
    return id;
}

MovieWriter& MovieWriter::place(std::uint16_t character, std::uint16_t depth, std::string_view name) {
    ByteWriter body;
    // Character and matrix, and the name when there is one.
    body.u8(static_cast<std::uint8_t>(0x02 | 0x04 | (name.empty() ? 0 : 0x20))).u16(depth).u16(character);
    // A translation by (20, 40) twips: no scale, no rotation, 7-bit translation fields.
    BitWriter matrix;
    // 1 + 1 + 5 + 7 + 7 = 21 bits, which done() pads to 3 bytes.
    matrix.bits(0, 1);
    matrix.bits(0, 1);
    matrix.bits(7, 5);
    matrix.bits(20, 7);
    matrix.bits(40, 7);
    body.raw(matrix.done());
    // The name is written as its bytes followed by a zero terminator.
    if (!name.empty()) body.raw(name).u8(0);
    writeTag(root_, movieTag::PlaceObject2, body.bytes());
    return *this;
}

MovieWriter& MovieWriter::tag(std::uint16_t code, std::span<const std::uint8_t> body) {
    writeTag(root_, code, body);
    return *this;
}

std::vector<std::uint8_t> MovieWriter::finish(bool compressed, std::uint16_t rootFrames) const {
    ByteWriter rest;
    BitWriter rect;
    // A 5-bit field width of 15 followed by four 15-bit values, 65 bits in all, padded to 9 bytes.
    // A width of 100 gives 2000 twips.
    rect.bits(15, 5);
    rect.bits(0, 15);
    rect.bits(std::uint32_t(width_) * 20u, 15);
    rect.bits(0, 15);
    rect.bits(std::uint32_t(height_) * 20u, 15);
    rest.raw(rect.done());
    // The frame rate is stored as 8.8 fixed point, so 25 becomes 0x1900.
    rest.u16(static_cast<std::uint16_t>(frameRate_ << 8)).u16(rootFrames);
    rest.raw(definitions_.bytes());
    rest.raw(root_.bytes());
    for (std::uint16_t f = 0; f < rootFrames; ++f) writeTag(rest, movieTag::ShowFrame, {});
    writeTag(rest, movieTag::End, {});

    ByteWriter out;
    // The length counts the 8 header bytes plus the uncompressed rest, even when the rest is then
    // compressed.
    out.raw(std::string_view(compressed ? "CWS" : "FWS")).u8(10).u32(static_cast<std::uint32_t>(8 + rest.size()));
    if (!compressed) {
        out.raw(rest.bytes());
        return std::move(out.bytes());
    }
    // compressBound gives the worst-case size, and the buffer is cut down to the size compress2
    // reports.
    uLongf size = compressBound(static_cast<uLong>(rest.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, rest.bytes().data(), static_cast<uLong>(rest.size()), 9) != Z_OK)
        throw std::runtime_error("zlib could not compress the movie");
    packed.resize(size);
    out.raw(packed);
    return std::move(out.bytes());
}

}  // namespace lvl
