#pragma once
// The level file's commands in one table: every code the game reads, with the layout of its
// payload field by field, and the same for the sub-commands of a timeline-data block. The writer
// takes its codes from here; `readPack` follows any pack by the table alone (fuzz seeds, tests)
// and throws a FormatError, naming the offset and the code, wherever the table cannot follow it.
// The loader (core::Assets) keeps its own names for the codes; a test of the loader holds it to
// this table, code for code.
//
// A file: the three bytes "LVL", then commands, each a code byte and its payload, little endian
// throughout, up to the end code.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lvl {

// Command codes of the level file.
namespace cmd {
inline constexpr std::uint8_t End = 0;
inline constexpr std::uint8_t UseLevel = 1;
inline constexpr std::uint8_t TextureData = 2;
inline constexpr std::uint8_t LoadSWF = 8;
inline constexpr std::uint8_t TimelineData = 10;
inline constexpr std::uint8_t DefineSound = 15;
inline constexpr std::uint8_t DefineSoundLoop = 17;
inline constexpr std::uint8_t DefineSoundRAW = 18;
inline constexpr std::uint8_t WalkData = 20;
inline constexpr std::uint8_t PathData = 25;
inline constexpr std::uint8_t ImageNames = 30;
inline constexpr std::uint8_t StringPool = 31;
inline constexpr std::uint8_t TimelineData2 = 40;
inline constexpr std::uint8_t ShapeBuffers = 41;
inline constexpr std::uint8_t PackedAssets = 102;
inline constexpr std::uint8_t UseTexture = 103;
}  // namespace cmd

// Sub-command codes of a timeline-data block.
namespace timelineCmd {
inline constexpr std::uint8_t End = 0;
inline constexpr std::uint8_t TimelineObject = 11;
inline constexpr std::uint8_t TimelineShape2 = 13;
}  // namespace timelineCmd

// What a data block of a payload holds.
enum class Block : std::uint8_t {
    ImageFile,           // a texture as an image file (PNG, JPEG), which the platform decodes
    AtfTexture,          // a texture as ATF data, uploaded as it is
    MovieFile,           // a movie file, which the platform decodes
    Sound,               // compressed sound (MP3)
    RawData,             // raw bytes kept by name (sample data, star-field buffers)
    AtlasDefinitions,    // the sub-commands that cut a texture into images and animations
    TimelineDefinition,  // a timeline definition's byte code
};

// One field of a payload.
enum class Op : std::uint8_t {
    U8,
    U16,
    U32,
    Utf,          // a u16 byte count, then the text
    TextureKind,  // a u8: 1 for ATF data, anything else an image file; says what the next Data holds
    Data,         // a u32 byte count, then a data block holding `block`
    Records16,    // an i16 count, then that many records, each the next `arg` fields
    Records32,    // a u32 count, then that many records, each the next `arg` fields
    Count8,       // a u8 count n for the Arrays fields after it
    Arrays,       // n arrays (n from the Count8 before), each a u32 count of `arg`-byte items
    SubCommands,  // sub-commands of a timeline-data block, each a code of the sub-command table
                  // and its layout, up to the sub-command end code
};

struct Field {
    Op op;
    std::uint8_t arg = 0;
    Block block = Block::RawData;  // for Data (a TextureKind before it decides instead)
};

struct Command {
    std::uint8_t code;
    std::string_view name;
    std::span<const Field> layout;
};

namespace layout {
inline constexpr Field kName[] = {{Op::Utf}};
inline constexpr Field kTextureData[] = {{Op::Utf}, {Op::TextureKind}, {Op::Data}};
inline constexpr Field kLoadSWF[] = {{Op::Utf}, {Op::Data, 0, Block::MovieFile}};
// A u32 that the loader reads past, the definitions, the name table (id, name) and the sound
// groups (group, name).
inline constexpr Field kTimelineData[] = {{Op::U32},          {Op::SubCommands},
                                          {Op::Records32, 2}, {Op::U16}, {Op::Utf},
                                          {Op::Records32, 2}, {Op::U8},  {Op::Utf}};
// Name, sound id, the sound.
inline constexpr Field kDefineSound[] = {{Op::Utf}, {Op::U16}, {Op::Data, 0, Block::Sound}};
// Name, a u32 that the loader reads past, the sound.
inline constexpr Field kDefineSoundLoop[] = {{Op::Utf}, {Op::U32}, {Op::Data, 0, Block::Sound}};
inline constexpr Field kDefineSoundRAW[] = {{Op::Utf}, {Op::Data, 0, Block::RawData}};
// Entries of (name, image id); of (index, text).
inline constexpr Field kImageNames[] = {{Op::Records16, 2}, {Op::Utf}, {Op::U16}};
inline constexpr Field kStringPool[] = {{Op::Records16, 2}, {Op::U16}, {Op::Utf}};
// Vertices of six floats (24 bytes), then 16-bit indices, for each buffer.
inline constexpr Field kShapeBuffers[] = {{Op::Count8}, {Op::Arrays, 24}, {Op::Arrays, 2}};
inline constexpr Field kPackedAssets[] = {{Op::Utf}, {Op::Data, 0, Block::AtlasDefinitions}};

// Definition id, its byte code.
inline constexpr Field kTimelineObject[] = {{Op::U16}, {Op::Data, 0, Block::TimelineDefinition}};
// Shape id, shape buffer, first index, triangle count.
inline constexpr Field kTimelineShape2[] = {{Op::U16}, {Op::U8}, {Op::U32}, {Op::U32}};
}  // namespace layout

// Every command of the level file; the end code has no payload and ends the file.
inline constexpr Command kCommands[] = {
    {cmd::End, "End", {}},
    {cmd::UseLevel, "UseLevel", layout::kName},
    {cmd::TextureData, "TextureData", layout::kTextureData},
    {cmd::LoadSWF, "LoadSWF", layout::kLoadSWF},
    {cmd::TimelineData, "TimelineData", layout::kTimelineData},
    {cmd::DefineSound, "DefineSound", layout::kDefineSound},
    {cmd::DefineSoundLoop, "DefineSoundLoop", layout::kDefineSoundLoop},
    {cmd::DefineSoundRAW, "DefineSoundRAW", layout::kDefineSoundRAW},
    {cmd::WalkData, "WalkData", {}},
    {cmd::PathData, "PathData", {}},
    {cmd::ImageNames, "ImageNames", layout::kImageNames},
    {cmd::StringPool, "StringPool", layout::kStringPool},
    {cmd::TimelineData2, "TimelineData2", layout::kTimelineData},
    {cmd::ShapeBuffers, "ShapeBuffers", layout::kShapeBuffers},
    {cmd::PackedAssets, "PackedAssets", layout::kPackedAssets},
    {cmd::UseTexture, "UseTexture", layout::kName},
};

// Every sub-command of a timeline-data block; the end code ends the definitions.
inline constexpr Command kTimelineCommands[] = {
    {timelineCmd::End, "End", {}},
    {timelineCmd::TimelineObject, "TimelineObject", layout::kTimelineObject},
    {timelineCmd::TimelineShape2, "TimelineShape2", layout::kTimelineShape2},
};

// The entry of `code`, or null when the file has no such command.
const Command* findCommand(std::uint8_t code);
const Command* findTimelineCommand(std::uint8_t code);

// A pack the table cannot follow: `offset` is where in the file the trouble starts.
class FormatError : public std::runtime_error {
public:
    FormatError(std::size_t offset, const std::string& what);
    std::size_t offset() const noexcept { return offset_; }

private:
    std::size_t offset_;
};

// A data block inside a command's payload (a view into the pack's bytes).
struct DataBlock {
    Block block;
    std::size_t offset;  // of its first byte, after the count
    std::span<const std::uint8_t> bytes;
};

// One command as it stands in a pack.
struct PackCommand {
    const Command* command;
    std::size_t offset;  // of the code byte
    std::size_t size;    // code and payload
    std::vector<DataBlock> blocks;
};

// The commands of `pack` (its header included) in file order, up to and with the end code; what
// follows the end code is not read. A FormatError for a missing header, an unknown command or
// sub-command code, a negative count, a payload that runs past the end of the file or a file
// without the end code.
std::vector<PackCommand> readPack(std::span<const std::uint8_t> pack);

}  // namespace lvl
