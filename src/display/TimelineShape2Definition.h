#pragma once
// Where a vector shape lies: a triangle range of one of its level's shape buffer pairs.

#include <cstdint>

#include "lang/Object.h"
#include "lang/String.h"

namespace display {

class TimelineShape2Definition : public lang::Object {
public:
    TimelineShape2Definition(lang::String levelName, std::uint32_t bufferNumber, std::uint32_t firstIndex,
                             std::uint32_t numTriangles)
        : levelName(std::move(levelName)), firstIndex(firstIndex), numTriangles(numTriangles),
          bufferNumber(bufferNumber) {}

    // The level that defined the shape: the key of its release record in Assets::mLevels.
    lang::String levelName;
    std::uint32_t firstIndex;
    std::uint32_t numTriangles;
    std::uint32_t bufferNumber;
};

}  // namespace display
