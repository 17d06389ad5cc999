/*
 * Runs the static engine heap. The constructor allocates a zeroed buffer and seeds one free area
 * that covers every byte past the reserved ones. allocate, allocateTail and grant cut blocks off
 * the front of a free area. free puts a range back into the position and length lists, and
 * compactFree later merges neighbours and drops empty areas. The two lists stay parallel and
 * sorted by position, and every edit touches both at the same index. The fast loads and stores,
 * range and readUTF pass the bounds check before they touch the buffer.
 */
#include "engine/utils/memory/Memory.h"

#include <algorithm>

#include "engine/core/GameHooks.h"
#include "lang/Error.h"

namespace engine::utils::memory {

namespace {

// The runtime's error id for a fast-memory access outside the heap.
constexpr int kRangeInvalidErrorId = 1506;

void log(const std::string& line) { engine::core::GameHooks::current().log(line); }

}  // namespace

// The size is checked and the buffer obtained before any static changes, so a failed construction
// leaves an earlier heap and its lists as they were.
Memory::Memory(std::uint32_t heapSize) {
    if (heapSize == 0) {
        // Example: 0 becomes 66513248 bytes, giving one free area [1024, 66513248) of 66512224
        // bytes.
        heapSize = static_cast<std::uint32_t>(DOMAIN_MEMORY_LENGTH);
    } else if (heapSize <= RESERVED_BYTES) {
        throw lang::ArgumentError("Heap size must be 0 or more than 1024 bytes, got " + std::to_string(heapSize));
    }
    // calloc: a large fresh allocation comes zeroed from the system, so its pages are not touched
    // (and not committed) until they are used.
    auto* bytes = static_cast<std::uint8_t*>(std::calloc(heapSize, 1));
    if (!bytes) throw lang::MemoryError("Cannot create a heap of " + std::to_string(heapSize) + " bytes");
    // reset hands any previous buffer to std::free through FreeDeleter.
    mMemory.reset(bytes);
    mLength = heapSize;
    mPosition = 0;
    // assign also drops every area left over from an earlier heap.
    mFreeAreaPositions.assign(1, RESERVED_BYTES);
    mFreeAreaLengths.assign(1, heapSize - RESERVED_BYTES);
}

void Memory::outOfRange(std::uint32_t address, std::uint32_t count) {
    throw lang::RangeError("Heap access out of range: " + std::to_string(count) + " bytes at address " +
                               std::to_string(address) + " (heap length " + std::to_string(mLength) + ")",
                           kRangeInvalidErrorId);
}

// Uses allocate's rule that 0 means 32, so the answer matches what allocate would do; it changes
// no list.
bool Memory::canAllocate(std::uint32_t requiredLength) {
    if (requiredLength == 0) requiredLength = 32;
    for (std::uint32_t length : mFreeAreaLengths)
        if (length >= requiredLength) return true;
    return false;
}

// Cuts the block from the front of area `area`, whose length callers have checked to be at least
// requiredLength. An area cut to 0 bytes stays in the lists until compactFree runs. Example: area
// [1024, +4096) granting 100 becomes [1124, +3996), and the block is [1024, 1124).
lang::Ref<MemoryBlock> Memory::grant(std::size_t area, std::uint32_t requiredLength) {
    const std::uint32_t head = mFreeAreaPositions[area];
    mFreeAreaPositions[area] = head + requiredLength;
    mFreeAreaLengths[area] -= requiredLength;
    return lang::make<MemoryBlock>(head, requiredLength);
}

lang::Ref<MemoryBlock> Memory::allocate(std::uint32_t requiredLength) {
    if (requiredLength == 0) requiredLength = 32;
    for (std::size_t i = 0; i < mFreeAreaLengths.size(); ++i)
        if (mFreeAreaLengths[i] >= requiredLength) return grant(i, requiredLength);
    log("[MEMORY] FAILED TO ALLOCATE: " + std::to_string(requiredLength));
    info();
    throw lang::MemoryError("");
}

lang::Ref<MemoryBlock> Memory::allocateTail(std::uint32_t requiredLength) {
    if (requiredLength == 0) requiredLength = 32;
    // With an empty list or a last area that is too small, this falls back to first fit, which
    // logs and throws when nothing fits.
    if (mFreeAreaLengths.empty() || mFreeAreaLengths.back() < requiredLength) return allocate(requiredLength);
    return grant(mFreeAreaLengths.size() - 1, requiredLength);
}

void Memory::free(MemoryBlock* block) {
    if (!block) lang::throwNullReference();
    const std::uint32_t head = block->mHead;
    const std::uint32_t tail = block->mTail;
    auto& positions = mFreeAreaPositions;
    auto& lengths = mFreeAreaLengths;
    const std::size_t count = positions.size();

    // Finds the first area that starts at or after the block's tail; since positions are sorted,
    // every area before i starts below it.
    std::size_t i = 0;
    while (i < count && positions[i] < tail) ++i;

    // A released handle (0, 0) only adds an empty area at 0, which compactFree drops. Any other
    // range must be one this heap can have granted: inside the heap, past the reserved bytes, and
    // clear of every free area (areas end in ascending order, so only area i - 1 can reach into
    // it). Anything else would put bytes on the free list twice or outside the heap, and later
    // grants would overlap.
    if (head != 0 || tail != 0) {
        const bool inside = head >= RESERVED_BYTES && head <= tail && tail <= mLength;
        const bool clear = i == 0 || positions[i - 1] + lengths[i - 1] <= head;
        if (!inside || !clear)
            throw lang::ArgumentError("Cannot free a range the heap did not grant: " + block->toString());
    }
    const std::uint32_t n = tail - head;

    if (i < count) {
        // The block ends exactly where area i begins, so area i is extended backwards.
        if (positions[i] == tail) {
            // When area i - 1 also ends at the block's head, the three ranges become one. Example:
            // [1024, +100), block [1124, 1200), [1200, +50) become [1024, +226), and area i - 1 is
            // erased.
            if (i > 0 && positions[i - 1] + lengths[i - 1] == head) {
                positions[i] = positions[i - 1];
                lengths[i] = lengths[i - 1] + n + lengths[i];
                positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(i - 1));
                lengths.erase(lengths.begin() + static_cast<std::ptrdiff_t>(i - 1));
            } else {
                positions[i] = head;
                lengths[i] += n;
            }
        } else {
            // The block does not touch area i, so a new area is inserted before it. An area that
            // ends at the block's head is not joined here; compactFree merges it later.
            positions.insert(positions.begin() + static_cast<std::ptrdiff_t>(i), head);
            lengths.insert(lengths.begin() + static_cast<std::ptrdiff_t>(i), n);
        }
    } else {
        // No area starts at or past the tail, so the range goes last.
        positions.push_back(head);
        lengths.push_back(n);
    }
    block->mHead = 0;
    block->mTail = 0;
}

void Memory::compactFree() {
    auto& positions = mFreeAreaPositions;
    auto& lengths = mFreeAreaLengths;
    const std::size_t count = positions.size();
    // A single area has nothing to join; with an empty list both loops do nothing.
    if (count == 1) return;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        // A merge carries the running area forward into i + 1, so a chain of touching areas
        // collects into its last member in one pass. Example: [1024, +10), [1034, +20), [1054, +5)
        // end as [1024, +35).
        if (positions[i] + lengths[i] == positions[i + 1]) {
            positions[i + 1] = positions[i];
            lengths[i + 1] += lengths[i];
            lengths[i] = 0;
        }
    }
    // This second pass compacts in place, keeping the order and dropping every zero-length area,
    // including areas that grants emptied.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (lengths[i] == 0) continue;
        positions[kept] = positions[i];
        lengths[kept] = lengths[i];
        ++kept;
    }
    positions.resize(kept);
    lengths.resize(kept);
}

void Memory::info() {
    const std::size_t count = mFreeAreaLengths.size();
    log("[MEM] Free blocks:   " + std::to_string(count));
    std::uint64_t freeBytes = 0;
    // Walks the areas from the highest position down.
    for (std::size_t i = count; i-- > 0;) {
        log("[MEM]      block: " + std::to_string(mFreeAreaPositions[i]) + " / " + std::to_string(mFreeAreaLengths[i]));
        freeBytes += mFreeAreaLengths[i];
    }
    log("[MEM] Free bytes:    " + std::to_string(freeBytes));
    // Used bytes are the heap length less the free bytes, so the reserved 1024 count as used; the
    // signed 64-bit subtraction cannot wrap.
    log("[MEM] Used bytes:    " + std::to_string(static_cast<std::int64_t>(mLength) - static_cast<std::int64_t>(freeBytes)));
}

std::string Memory::readUTF(std::uint32_t address) {
    // li16 bounds-checks the two prefix bytes before the length is trusted.
    const std::uint32_t n = static_cast<std::uint32_t>(li16(address));
    // A 64-bit sum, so address + 2 + n cannot wrap past the check.
    const std::uint64_t end = static_cast<std::uint64_t>(address) + 2 + n;
    if (end > mLength) outOfRange(address, 2 + n);
    std::string text(reinterpret_cast<const char*>(mMemory.get()) + address + 2, n);
    // The position moves only after the whole string was found to lie inside the heap.
    mPosition = static_cast<std::uint32_t>(end);
    return text;
}

}  // namespace engine::utils::memory
