/*
 * Builds the seed inputs of each fuzz target. Save seeds come from the game's own save and
 * cloud-store encoders, achievements and command-line seeds from literal lists, and the pack
 * targets from every .lvl file under the data folder, cut into blocks by the level-format reader.
 * seeds sorts each list by size, drops neighbouring duplicates and applies the limit, and
 * seedsForRun turns any failure or empty result into false with a message on stderr.
 */
#include "SeedCorpus.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "core/Global.h"
#include "gui/Menu.h"
#include "host/platform/LocalKeyValueStore.h"
#include "lang/Gcc12Quirks.h"
#include "lvl/LevelFormat.h"

namespace km2fuzz {

namespace {


// The first byte picks SaveFuzzer's reader, 0 for the save file and 1 for the cloud store; the
// text follows unchanged.
Input withSelector(std::uint8_t selector, std::string_view bytes) {
    Input out{selector};
    // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
    KM2_GCC12_QUIET_VECTOR_INSERT_BEGIN
    out.insert(out.end(), bytes.begin(), bytes.end());
    KM2_GCC12_QUIET_END
    return out;
}

// For each slot from −1 to kFinished, one save file and one cloud store holding the progress text
// beside an unrelated key, then one empty input per reader.
std::vector<Input> saveSeeds() {
    std::vector<Input> out;
    for (std::int32_t slot = -1; slot <= gui::Menu::kFinished; ++slot) {
        // Slot −1 resumes at 0: max(0, −1) = 0.
        const std::int32_t resume = std::max(0, slot);
        out.push_back(withSelector(0, gui::Menu::saveFileBytes(slot, resume)));
        const std::string store = host::platform::LocalKeyValueStore::encode(
            {{"k2save.bin", gui::Menu::cloudText(slot, resume)}, {"other", "value"}});
        out.push_back(withSelector(1, store));
    }
    out.push_back(withSelector(0, ""));
    out.push_back(withSelector(1, ""));
    return out;
}

// Achievements files as the local game service writes them (one "percent<TAB>identifier" line
// per level reached), and a few it would skip or read in part.
std::vector<Input> achievementSeeds() {
    std::vector<Input> out;
    std::string file;
    // Each seed adds the next level's line, so seed k (counting from 0) holds the first k + 1
    // levels at 100 percent.
    for (const std::string& level : core::Global::levelNames) {
        file += "100\t" + level + "\n";
        out.emplace_back(file.begin(), file.end());
    }
    // Hand-written files, among them ones the service skips or reads only in part.
    for (std::string_view text : {"", "1\tIntro\n50\tLes\n", "100\tPoklop", "not a line\n100\tNora\n",
                                  "1e400\tKonec\n-1\tMajak\nnan\tTuleni\n", "100\tBud\x01oar\n\n100\t\n",
                                  "100\tIntro\r\n100\tIntro\n"})
        out.emplace_back(text.begin(), text.end());
    return out;
}

// Argument lists of kelpmoor2, NUL between the arguments: what scripts/run and a player type,
// and a few it refuses.
std::vector<Input> commandLineSeeds() {
    using namespace std::string_literals;
    std::vector<Input> out;
    // The std::string literals keep the embedded NULs, at which a plain char pointer would end;
    // "\0" "300" is split so the digits are not read into the octal escape.
    for (const std::string& text :
         {""s, "--help"s, "-h"s, "--data\0build/release/levelset\0--headless\0--frames\0" "300\0--screenshot\0x.png"s,
          "--window=1600x900\0--fullscreen"s, "--window\0" "32x8192\0--services\0none"s,
          "--storage=/tmp/km2\0--lose-context-after=120\0--services=local"s, "--frames\0" "0"s,
          "--window\0" "8193x600"s, "--fullscreen\0--headless"s, "--data"s, "stray\0--headless=1"s})
        out.emplace_back(text.begin(), text.end());
    return out;
}

}  // namespace

// The order in which the corpus writer visits the targets.
const std::vector<std::string>& targetNames() {
    static const std::vector<std::string> names = {"levelfile", "content",      "mp3",        "timeline",
                                                   "save",      "achievements", "commandline"};
    return names;
}

// Format errors from readPack are rethrown as std::runtime_error with the pack's name in front,
// which seedsForRun prints.
PackSeeds cutPack(const Input& bytes, const std::string& name) {
    PackSeeds out;
    std::vector<lvl::PackCommand> commands;
    try {
        commands = lvl::readPack(bytes);
    } catch (const lvl::FormatError& e) {
        throw std::runtime_error(name + ": " + e.what());
    }
    for (const lvl::PackCommand& command : commands) {
        for (const lvl::DataBlock& block : command.blocks) {
            Input data(block.bytes.begin(), block.bytes.end());
            // Image and movie files feed "content", sounds "mp3" and timeline definitions
            // "timeline"; the other listed kinds are dropped.
            switch (block.block) {
                case lvl::Block::ImageFile:
                case lvl::Block::MovieFile: out.content.push_back(std::move(data)); break;
                case lvl::Block::Sound: out.sounds.push_back(std::move(data)); break;
                case lvl::Block::TimelineDefinition: out.timelines.push_back(std::move(data)); break;
                case lvl::Block::AtfTexture:
                case lvl::Block::RawData:
                case lvl::Block::AtlasDefinitions: break;
            }
        }
    }
    return out;
}

std::vector<Input> seeds(const std::string& target, const std::filesystem::path& dataDir, std::size_t limit) {
    std::vector<Input> out;
    if (target == "save") {
        out = saveSeeds();
    } else if (target == "achievements") {
        out = achievementSeeds();
    } else if (target == "commandline") {
        out = commandLineSeeds();
    } else if (target == "levelfile" || target == "content" || target == "mp3" || target == "timeline") {
        std::vector<std::filesystem::path> packs;
        std::error_code ec;
        // With an error code, the walk stops at a directory it cannot read instead of throwing.
        for (auto it = std::filesystem::recursive_directory_iterator(dataDir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file() && it->path().extension() == ".lvl") packs.push_back(it->path());
        }
        // Sorted paths give the same seed order on every run.
        std::sort(packs.begin(), packs.end());
        for (const auto& path : packs) {
            Input bytes = readFile(path);
            // Every pack is followed to its end, also for the target that takes it whole: one the
            // table cannot follow is a fault of the level set or of the table, not a seed to skip.
            PackSeeds cut = cutPack(bytes, path.string());
            if (target == "levelfile") {
                out.push_back(std::move(bytes));
                continue;
            }
            // Each of the other three targets takes one kind of block from every pack.
            auto& chosen = target == "content" ? cut.content : target == "mp3" ? cut.sounds : cut.timelines;
            for (auto& input : chosen) out.push_back(std::move(input));
        }
    }
    // Small inputs first: the fuzzer mutates them fastest, and a limit keeps the variety.
    std::stable_sort(out.begin(), out.end(), [](const Input& a, const Input& b) { return a.size() < b.size(); });
    // std::unique removes only equal inputs that sit next to each other after the sort by size.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    // The limit keeps the smallest inputs.
    if (out.size() > limit) out.resize(limit);
    return out;
}

Input readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty input.
    return Input(std::istreambuf_iterator<char>(in), {});
}

bool seedsForRun(const std::string& target, const std::filesystem::path& dataDir, std::vector<Input>& out,
                 std::size_t limit) {
    // Any exception while cutting, a pack's format error included, becomes false with a message
    // naming the target.
    try {
        out = seeds(target, dataDir, limit);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot cut the seeds of %s: %s\n", target.c_str(), e.what());
        return false;
    }
    // A target with no seeds is also a failure.
    if (out.empty()) {
        std::fprintf(stderr, "no seeds for %s in %s\n", target.c_str(), dataDir.string().c_str());
        return false;
    }
    return true;
}

}  // namespace km2fuzz
