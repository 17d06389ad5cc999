#pragma once
// A handle on a byte range [head, tail) of the engine heap. The heap keeps no record of the
// handles it gives out; a block only names its range and the level that owns the data.

#include <cstdint>
#include <string>

#include "lang/Object.h"
#include "lang/String.h"

namespace engine::utils::memory {

class MemoryBlock : public lang::Object {
public:
    MemoryBlock(std::uint32_t head, std::uint32_t length) : mHead(head), mTail(head + length) {}

    std::uint32_t position() const noexcept { return mHead; }
    std::uint32_t tail() const noexcept { return mTail; }
    std::uint32_t length() const noexcept { return mTail - mHead; }

    // Forgets the range without giving it back to the heap.
    void release() noexcept { mHead = 0; mTail = 0; }

    // "[MemoryBlock position: 1024, length: 100 Poklop]"; a missing level prints as "null".
    std::string toString() const;

    std::uint32_t mHead;
    std::uint32_t mTail;
    // The level that owns the data; set by the asset loader after allocation.
    lang::String level;
};

}  // namespace engine::utils::memory
