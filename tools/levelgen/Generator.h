#pragma once
// Builds the whole level set: every "*.level" description of a folder, each level on its own
// worker, written as "Data/" + pack + ".lvl" under the output folder. The same descriptions
// always give the same bytes.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "levelgen/LevelBuilder.h"

namespace levelgen {

struct LevelSummary {
    std::string level;
    std::size_t bytes = 0, images = 0, timelines = 0, sounds = 0, strings = 0;
};

// The descriptions of `descriptions` (sorted by file name), read and built; a DescriptionError
// or std::runtime_error names the first that fails.
std::vector<LevelPacks> buildAll(const std::filesystem::path& descriptions, unsigned workers = 0);
// buildAll, then the files under `out`; returns one summary per level.
std::vector<LevelSummary> generate(const std::filesystem::path& descriptions, const std::filesystem::path& out,
                                   unsigned workers = 0);

}  // namespace levelgen
