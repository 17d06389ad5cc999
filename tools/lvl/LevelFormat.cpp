/*
 * Reads a level pack by walking the command tables from LevelFormat.h, without knowing any command
 * by name. `readPack` builds a PackReader that moves one cursor `at_` through the bytes. For each
 * code it looks up the layout, interprets it field by field with `fields`, and records every data
 * block it passes as a view into the same bytes. Timeline sub-commands recurse into `fields`
 * through `subCommands`. A few fields leave state for later fields of the same payload: a
 * TextureKind chooses the next Data's block, and a Count8 sets how many Arrays follow.
 */
#include "lvl/LevelFormat.h"

#include <algorithm>

namespace lvl {

namespace {

// Linear search over the table; the first entry with this code wins, and null means the code is
// unknown.
const Command* find(std::span<const Command> table, std::uint8_t code) {
    const auto it = std::find_if(table.begin(), table.end(), [&](const Command& c) { return c.code == code; });
    return it != table.end() ? &*it : nullptr;
}

std::string describe(const Command& c) {
    return "command " + std::to_string(c.code) + " (" + std::string(c.name) + ")";
}

// Follows the table through a pack's bytes.
class PackReader {
public:
    explicit PackReader(std::span<const std::uint8_t> bytes) : b_(bytes) {}

    std::vector<PackCommand> read() {
        if (b_.size() < 3 || b_[0] != 'L' || b_[1] != 'V' || b_[2] != 'L')
            throw FormatError(0, "not a level file: the header \"LVL\" is missing");
        // The three header bytes have been checked, so the first code byte is at offset 3.
        at_ = 3;
        std::vector<PackCommand> out;
        for (;;) {
            const std::size_t start = at_;
            if (at_ >= b_.size())
                throw FormatError(start,
                                  "the file ends at offset " + std::to_string(start) + " without the end command");
            const std::uint8_t code = b_[at_++];
            // The end code is itself in the table with an empty layout, so it is found here like
            // any other command.
            const Command* command = findCommand(code);
            if (!command)
                throw FormatError(start,
                                  "unknown command " + std::to_string(code) + " at offset " + std::to_string(start));
            PackCommand entry{command, start, 0, {}};
            // Data fields append through this pointer, so it is set to the new entry's list before
            // any of its fields are read.
            blocks_ = &entry.blocks;
            what_ = describe(*command);
            fields(command->layout);
            entry.size = at_ - start;
            out.push_back(std::move(entry));
            // Anything after the end code is never looked at.
            if (code == cmd::End) return out;
        }
    }

private:
    // Moves past `n` bytes of the field that starts at `from`.
    void skip(std::uint64_t n, std::size_t from) {
        // Comparing against the bytes left, rather than computing at_ + n, keeps a huge count from
        // wrapping the sum.
        if (n > b_.size() - at_)
            throw FormatError(from, what_ + ": the field at offset " + std::to_string(from) +
                                        " runs past the end of the file");
        at_ += static_cast<std::size_t>(n);
    }
    std::uint32_t number(std::size_t bytes) {
        skip(bytes, at_);
        std::uint32_t v = 0;
        // Little endian: the loop goes from the last byte down and shifts each earlier one in
        // below it, so 0x34 0x12 gives 0x1234.
        for (std::size_t i = bytes; i-- > 0;) v = (v << 8) | b_[at_ - bytes + i];
        return v;
    }

    // The fields of one layout, in order.
    void fields(std::span<const Field> layout) {
        for (std::size_t i = 0; i < layout.size(); ++i) {
            const Field& f = layout[i];
            const std::size_t from = at_;
            switch (f.op) {
                case Op::U8: number(1); break;
                case Op::U16: number(2); break;
                case Op::U32: number(4); break;
                case Op::Utf: skip(number(2), from); break;
                case Op::TextureKind:
                    // Only the Data that follows uses this choice, and kindGiven_ is cleared once
                    // that Data is read.
                    nextBlock_ = number(1) == 1 ? Block::AtfTexture : Block::ImageFile;
                    kindGiven_ = true;
                    break;
                case Op::Data: {
                    const std::uint32_t n = number(4);
                    // The block's offset is the first byte after the u32 count.
                    const std::size_t head = at_;
                    skip(n, from);
                    blocks_->push_back({kindGiven_ ? nextBlock_ : f.block, head, b_.subspan(head, n)});
                    kindGiven_ = false;
                    break;
                }
                case Op::Records16:
                case Op::Records32: {
                    // A 16-bit count is reinterpreted as signed, so 0x8000 reads as -32768 and is
                    // rejected below; a 32-bit count can never be negative.
                    const std::int64_t count = f.op == Op::Records16 ? static_cast<std::int16_t>(number(2))
                                                                     : static_cast<std::int64_t>(number(4));
                    if (count < 0)
                        throw FormatError(from, what_ + ": the count " + std::to_string(count) +
                                                    " at offset " + std::to_string(from) + " is negative");
                    // The next f.arg fields form one record and are read count times. Then i skips
                    // past them, so a count of 0 still steps over the record. Example: kImageNames
                    // is {Records16, 2}, {Utf}, {U16}.
                    const auto record = layout.subspan(i + 1, f.arg);
                    for (std::int64_t k = 0; k < count; ++k) fields(record);
                    i += f.arg;
                    break;
                }
                // Every Arrays field after this one uses the same n; kShapeBuffers reads n vertex
                // arrays and then n index arrays.
                case Op::Count8: arrays_ = number(1); break;
                case Op::Arrays:
                    for (std::uint32_t k = 0; k < arrays_; ++k) {
                        const std::size_t at = at_;
                        // The item count is widened to 64 bits before multiplying by the item
                        // size, so a count near 2^32 times 24 cannot wrap.
                        skip(std::uint64_t(number(4)) * f.arg, at);
                    }
                    break;
                case Op::SubCommands: subCommands(); break;
            }
        }
    }

    void subCommands() {
        // The outer command's description is kept so errors in a sub-command can name both.
        const std::string outer = what_;
        for (;;) {
            const std::size_t start = at_;
            // number(1) also checks bounds, so a file that ends inside the definitions throws a
            // past-the-end error here.
            const std::uint8_t code = static_cast<std::uint8_t>(number(1));
            const Command* sub = findTimelineCommand(code);
            if (!sub)
                throw FormatError(start, outer + ": unknown timeline sub-command " + std::to_string(code) +
                                             " at offset " + std::to_string(start));
            // The sub-command end code has an empty layout and ends the definitions without
            // fields.
            if (code == timelineCmd::End) return;
            what_ = "timeline sub-command " + std::to_string(code) + " (" + std::string(sub->name) + ") of " + outer;
            fields(sub->layout);
            what_ = outer;
        }
    }

    std::span<const std::uint8_t> b_;
    std::size_t at_ = 0;
    std::string what_;  // the command being read, for errors
    std::vector<DataBlock>* blocks_ = nullptr;
    Block nextBlock_ = Block::RawData;
    bool kindGiven_ = false;
    std::uint32_t arrays_ = 0;
};

}  // namespace

const Command* findCommand(std::uint8_t code) { return find(kCommands, code); }

const Command* findTimelineCommand(std::uint8_t code) { return find(kTimelineCommands, code); }

// Keeps the offset beside the message so callers can point to the place in the file where reading
// failed.
FormatError::FormatError(std::size_t offset, const std::string& what) : std::runtime_error(what), offset_(offset) {}

std::vector<PackCommand> readPack(std::span<const std::uint8_t> pack) { return PackReader(pack).read(); }

}  // namespace lvl
