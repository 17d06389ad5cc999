#pragma once
// Seed inputs of each fuzz target, cut from the game's own level set: whole packs, the images and
// movie files of their texture and movie commands, their compressed sounds, each timeline
// definition's byte code; and, made here, save and cloud files of every slot, achievements files
// and command lines. Packs are read by the level file's own command table (lvl/LevelFormat.h).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace km2fuzz {

using Input = std::vector<std::uint8_t>;

// The targets, by the names their executables carry: "levelfile", "content", "mp3", "timeline",
// "save", "achievements", "commandline".
const std::vector<std::string>& targetNames();

// The seeds one pack gives the level-data targets, cut by the level file's command table
// (lvl/LevelFormat.h): the image and movie files of its texture and movie commands ("content"),
// its compressed sounds ("mp3") and its timeline definitions' byte code ("timeline"), in file
// order. A pack the table cannot follow to its end command is a std::runtime_error that names
// `name`, the offset and the code.
struct PackSeeds {
    std::vector<Input> content, sounds, timelines;
};
PackSeeds cutPack(const Input& bytes, const std::string& name);

// The seeds of `target` from the level set's Data folder (every ".lvl" below it); at most
// `limit` inputs, small ones first. An unknown target or an unreadable level set gives none; for
// the level-data targets, a pack that cutPack cannot follow throws its error.
std::vector<Input> seeds(const std::string& target, const std::filesystem::path& dataDir, std::size_t limit = 400);

// The seeds of `target` for a run that needs some (the corpus tool, the smoke runs): false, with
// the reason on standard error, when there are none or a pack cannot be cut.
bool seedsForRun(const std::string& target, const std::filesystem::path& dataDir, std::vector<Input>& out,
                 std::size_t limit = 400);

// The whole file (empty when it cannot be read).
Input readFile(const std::filesystem::path& path);

}  // namespace km2fuzz
