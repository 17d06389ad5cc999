#pragma once
// Turns one level description into the level's four packs:
//   "rgba/L_A"  the level selection, the level's picture texture "L/Palette" (PNG) and the names
//               of its named images
//   "rgba/L_B"  the level selection and the atlas definitions that cut the texture into images
//               (in the next pack: an image texture exists only once the platform decoded it)
//   "L_A"       the level selection, the string pool, the timeline data, the sounds and raw data
//   "L_B"       the level selection only
// Ids: "Univerzal" stays loaded for the whole run and uses the low ids of every table (and of
// the string pool); every other level is loaded alone and uses the ids above them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "levelgen/Description.h"

namespace levelgen {

inline constexpr const char* kSharedLevel = "Univerzal";

struct IdRange {
    std::uint32_t first, last;  // inclusive
};

struct IdRanges {
    IdRange images, timelines, sounds, strings;
};
// The ranges a level uses: the shared level's or those of the other levels.
IdRanges idRangesFor(const std::string& level);

struct LevelPacks {
    std::string level;
    // Pack name ("rgba/Logo_A") to file bytes.
    std::map<std::string, std::vector<std::uint8_t>> packs;
    std::size_t images = 0, timelines = 0, sounds = 0, strings = 0;
};

// A DescriptionError for anything the description refers to but does not define, or for ids
// beyond the level's ranges.
LevelPacks buildLevel(const LevelDesc& desc);

}  // namespace levelgen
