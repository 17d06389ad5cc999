#pragma once
// The static timeline object: a container built once from the first frame of a definition whose
// frame count is 1, with no clock. Its movie children play on their own; stopAll stops them.
//
// The builder runs the place, replace, remove, touchable, hide and show operations of the first
// frame, steps over a label with its operand, ends at the frame boundary, and steps over every
// other byte as one byte. A read at or past the definition's tail ends the build.

#include <cstdint>
#include <vector>

#include "display/TimelineMemoryBlock.h"
#include "display/TimelineObject.h"
#include "lang/Object.h"

namespace display {

class TimelineSprite : public TimelineObject {
public:
    static constexpr std::int32_t kPoolSize = 2048;

    explicit TimelineSprite(const TimelineMemoryBlock& memoryBlock);
    ~TimelineSprite() override;

    // Re-targets a pooled sprite and builds it again; returns this.
    TimelineSprite& reset(const TimelineMemoryBlock& memoryBlock);
    // Builds the first frame on top of the present children.
    void init() override;
    // stopAll on every movie child, last to first.
    void stopAll();
    // playAll on every movie child.
    void playAll();
    // Removes (and disposes) every child, then the timeline object's disposal.
    void dispose() override;

    static lang::Ref<TimelineSprite> fromPool(const TimelineMemoryBlock& memoryBlock);
    // Removes and disposes the sprite and keeps it unless 2048 are pooled.
    static void toPool(const lang::Ref<TimelineSprite>& sprite);
    static std::int32_t poolSize() noexcept { return static_cast<std::int32_t>(sPool.size()); }
    // Empties the pool (tests).
    static void resetPool();

    std::uint32_t mPointerHead = 0;
    std::uint32_t mPointerTail = 0;
    std::uint32_t mPointer = 0;

private:
    void build();
    static std::vector<lang::Ref<TimelineSprite>> sPool;
};

}  // namespace display
