// The table of the level file's commands: it follows every command the writer lays out, byte for
// byte, and names the offset and the code wherever a pack leaves it.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "lvl/LevelFormat.h"
#include "lvl/LevelWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using lvl::Block;
using lvl::LevelWriter;
using lvl::TimelineBlock;

// One pack holding every command the writer has is read back, and the test checks four things: the
// order of the codes, offsets that run on without gaps, that each table entry is covered, and that
// each data block sits at its place in the buffer.
TEST(LevelFormat, FollowsEveryCommandTheWriterWrites) {
    // Each payload has its own bytes, so a data block handed back by the reader can be matched to
    // the call that wrote it.
    const Bytes png = {0x89, 'P', 'N', 'G', 1}, atf = {'A', 'T', 'F', 2}, atlas = {3, 0, 0}, movie = {'F', 'W', 'S'};
    const Bytes first = {2, 0, 7}, second = {1, 0}, mp3 = {0xFF, 0xFB, 9}, loop = {0xFF, 0xFB, 8}, raw = {5, 6};
    LevelWriter w;
    w.useLevel("L")
        .stringPool({{1, "s"}, {2, "t"}})
        .imageNames({{"a", 3}})
        .textureData("P", 0, png)
        .imageNames({})
        .textureData("A", 1, atf)
        .packedAssets("A", atlas)
        .useTexture("A")
        .loadSWF("M", movie)
        .timelineData(TimelineBlock().header(9).object(5, first).shape2(2, 1, 0, 4).name(5, "n").soundGroup(1, "g"))
        .timelineData2(TimelineBlock().object(6, second))
        .defineSound("S", 3, mp3)
        .defineSoundLoop("O", loop, 1234)
        .defineSoundRAW("R", raw)
        .walkData()
        .pathData()
        .shapeBuffers({lvl::ShapeBuffer{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0, 1, 1}}, lvl::ShapeBuffer{}})
        .end();
    // The size is taken at the end code, so it is where the reader must stop; the command added
    // after it must not shift this total.
    const std::size_t afterEnd = w.size();
    w.useLevel("not read");  // nothing after the end code is followed

    const std::vector<lvl::PackCommand> commands = lvl::readPack(w.bytes());
    std::vector<std::uint8_t> codes;
    // Offsets start at 3, just past the three header bytes "LVL"; each command must begin exactly
    // where the previous one's size ends.
    std::size_t at = 3;
    for (const auto& c : commands) {
        codes.push_back(c.command->code);
        EXPECT_EQ(c.offset, at) << c.command->name;
        at += c.size;
    }
    // Reaching afterEnd means the End command's one code byte is counted in its size and the
    // trailing useLevel was never read.
    EXPECT_EQ(at, afterEnd);
    namespace cmd = lvl::cmd;
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{cmd::UseLevel, cmd::StringPool, cmd::ImageNames, cmd::TextureData,
                                                 cmd::ImageNames, cmd::TextureData, cmd::PackedAssets, cmd::UseTexture,
                                                 cmd::LoadSWF, cmd::TimelineData, cmd::TimelineData2, cmd::DefineSound,
                                                 cmd::DefineSoundLoop, cmd::DefineSoundRAW, cmd::WalkData,
                                                 cmd::PathData, cmd::ShapeBuffers, cmd::End}));
    // The pack holds every command of the table, so the table has a writer for each.
    std::set<std::uint8_t> covered(codes.begin(), codes.end());
    for (const lvl::Command& c : lvl::kCommands) EXPECT_TRUE(covered.count(c.code)) << c.name << " is never written";

    struct Expected {
        Block block;
        Bytes bytes;
    };
    // Blocks come in pack order: the string pool, image names, shape2, name and sound group give
    // none, and each object() gives one TimelineDefinition, from the first and second timeline
    // commands in turn.
    std::vector<Expected> expected = {{Block::ImageFile, png},        {Block::AtfTexture, atf},
                                      {Block::AtlasDefinitions, atlas}, {Block::MovieFile, movie},
                                      {Block::TimelineDefinition, first}, {Block::TimelineDefinition, second},
                                      {Block::Sound, mp3},             {Block::Sound, loop},
                                      {Block::RawData, raw}};
    std::size_t k = 0;
    for (const auto& c : commands) {
        for (const lvl::DataBlock& b : c.blocks) {
            // This stops here rather than indexing past the list when the reader yields more
            // blocks than were written.
            ASSERT_LT(k, expected.size());
            SCOPED_TRACE(c.command->name);
            EXPECT_EQ(b.block, expected[k].block);
            EXPECT_EQ(Bytes(b.bytes.begin(), b.bytes.end()), expected[k].bytes);
            // The block's bytes must be a view into the writer's own buffer at its offset, so they
            // stay valid only while that buffer lives.
            EXPECT_EQ(b.bytes.data(), w.bytes().data() + b.offset);
            ++k;
        }
    }
    // Together with the check above, this means the reader yields exactly the nine expected
    // blocks.
    EXPECT_EQ(k, expected.size());
}

// Each malformed pack must throw FormatError, with both the message and the offset of the byte
// where reading broke down.
TEST(LevelFormat, APackItCannotFollowIsAnErrorAtItsOffset) {
    struct Case {
        const char* name;
        LevelWriter pack;
        std::size_t offset;
        std::string message;
    };
    // "LVL", then the level command "L": 1 + 2 + 1 bytes.
    auto level = [] { return LevelWriter().useLevel("L"); };
    std::vector<Case> cases;
    // Without a header the wrong three bytes start at 0, so the error offset is 0.
    cases.push_back({"no header", LevelWriter(LevelWriter::NoHeader{}).raw(std::string_view("LVM")).end(), 0,
                     "not a level file: the header \"LVL\" is missing"});
    // level() is 7 bytes: header 3, code 1, u16 length 2, 'L' 1, so the first free offset is 7.
    cases.push_back({"unknown code", level().code(99).end(), 7, "unknown command 99 at offset 7"});
    // walkData takes only its code byte at 7, so the unread code 16 lands at 8.
    cases.push_back({"a code the game does not read", level().walkData().code(16).end(), 8,
                     "unknown command 16 at offset 8"});
    // Code at 7 and u32 at 8..11 put the sub-command byte at 12.
    cases.push_back({"unknown timeline sub-command", level().code(lvl::cmd::TimelineData).u32(0).u8(12).end(), 12,
                     "command 10 (TimelineData): unknown timeline sub-command 12 at offset 12"});
    // Code 7, name "R" at 8..10, then the u32 length 3 at 11 promises three bytes where one
    // follows; the error names the length field's offset.
    cases.push_back({"data past the end", level().code(lvl::cmd::DefineSoundRAW).utf("R").u32(3).u8(1), 11,
                     "command 18 (DefineSoundRAW): the field at offset 11 runs past the end of the file"});
    // Code 7, u32 8..11, sub-command 12, one u16 at 13..14: the next field of the definition would
    // start at 15, past the last byte.
    cases.push_back({"a definition past the end",
                     level().code(lvl::cmd::TimelineData2).u32(0).u8(lvl::timelineCmd::TimelineShape2).u16(1), 15,
                     "timeline sub-command 13 (TimelineShape2) of command 40 (TimelineData2): the field at offset 15 "
                     "runs past the end of the file"});
    // Count at 8, vertex count 2 at 9: two vertices of six floats need 48 bytes but only 47
    // follow, so the field at 9 fails.
    cases.push_back({"shape buffer past the end", level().code(lvl::cmd::ShapeBuffers).u8(1).u32(2).raw(Bytes(47)),
                     9, "command 41 (ShapeBuffers): the field at offset 9 runs past the end of the file"});
    cases.push_back({"negative count", level().code(lvl::cmd::StringPool).i16(-1).end(), 8,
                     "command 31 (StringPool): the count -1 at offset 8 is negative"});
    cases.push_back({"no end code", level(), 7, "the file ends at offset 7 without the end command"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            lvl::readPack(c.pack.bytes());
            // Reaching this line means the pack was read without an error, which fails the case.
            ADD_FAILURE() << "read to the end";
        } catch (const lvl::FormatError& e) {
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(e.offset(), c.offset);
        }
    }
}

}  // namespace
