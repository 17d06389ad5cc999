/*
 * Formats a block for messages as its head, its length and its owning level's text.
 */
#include "engine/utils/memory/MemoryBlock.h"

namespace engine::utils::memory {

std::string MemoryBlock::toString() const {
    return "[MemoryBlock position: " + std::to_string(mHead) + ", length: " + std::to_string(length()) + " " +
           level.str() + "]";
}

}  // namespace engine::utils::memory
