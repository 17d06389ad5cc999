#pragma once
// Seed inputs of each fuzz target, cut from the game's own level set: whole packs, the images and
// movie files of their texture and movie commands, their compressed sounds, each timeline
// definition's byte code; and, made here, save and cloud files of every slot, achievements files
// and command lines.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace km2fuzz {

using Input = std::vector<std::uint8_t>;

// The targets, by the names their executables carry: "levelfile", "content", "mp3", "timeline",
// "save", "achievements", "commandline".
const std::vector<std::string>& targetNames();

// The seeds of `target` from the level set's Data folder (every ".lvl" below it); at most
// `limit` inputs, small ones first. An unknown target or an unreadable level set gives none.
std::vector<Input> seeds(const std::string& target, const std::filesystem::path& dataDir, std::size_t limit = 400);

}  // namespace km2fuzz
