#pragma once
// A byte range [head, tail) of the engine heap that holds a timeline definition, raw sound data
// or the star field's mesh. It names the range only; the level's release frees the memory.

#include <cstdint>

#include "lang/Object.h"

namespace display {

class TimelineMemoryBlock final : public lang::Object {
public:
    TimelineMemoryBlock(std::uint32_t head, std::uint32_t length) : mHead(head), mTail(head + length) {}

    std::uint32_t head() const noexcept { return mHead; }
    std::uint32_t tail() const noexcept { return mTail; }
    std::uint32_t length() const noexcept { return mTail - mHead; }

private:
    std::uint32_t mHead;
    std::uint32_t mTail;
};

}  // namespace display
