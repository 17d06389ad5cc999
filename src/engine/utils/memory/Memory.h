#pragma once
// The engine heap: one fixed-size little-endian byte buffer that holds the large level data
// (timeline byte code, raw sound data, packed assets), read and written by absolute byte address.
//
// Address ranges are handed out as MemoryBlock handles from a first-fit list of free areas; the
// heap does not track the blocks it grants. Bytes 0..1023 are never granted: they are scratch
// space for FastMath. Everything is static; constructing a Memory (re)creates the heap.
//
// The fast loads and stores (li8 .. sf64) keep the argument order of the runtime's fast-memory
// intrinsics (stores take the value first). Every access is bounds-checked: an address outside the
// heap raises lang::RangeError and never touches memory outside the buffer, since level files
// drive these addresses.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/utils/memory/MemoryBlock.h"
#include "lang/Object.h"

namespace engine::utils::memory {

class Memory {
public:
    static constexpr std::int32_t DOMAIN_MEMORY_LENGTH = 66513248;
    // Bytes at the start of the heap that are never granted (FastMath scratch).
    static constexpr std::uint32_t RESERVED_BYTES = 1024;

    // Creates the heap: heapSize 0 means DOMAIN_MEMORY_LENGTH; 1..1024 is an argument error.
    // A second construction replaces the heap and forgets every earlier grant.
    explicit Memory(std::uint32_t heapSize = 0);

    // True when some free area holds requiredLength bytes (32 when requiredLength is 0).
    static bool canAllocate(std::uint32_t requiredLength);
    // First fit from the front of the free-area list. When nothing fits: logs the failure line and
    // the heap report, then throws lang::MemoryError with an empty message; the lists stay as they were.
    static lang::Ref<MemoryBlock> allocate(std::uint32_t requiredLength);
    // Grants from the front of the last free area when it is large enough, else as allocate.
    static lang::Ref<MemoryBlock> allocateTail(std::uint32_t requiredLength);
    // Gives a block back (joining only with the area that starts at its tail, and then with the
    // one before) and zeroes the block's head and tail. A null block is a null-reference error; a
    // range that this heap cannot have granted (outside the heap, or overlapping a free area) is
    // an argument error and changes nothing.
    static void free(MemoryBlock* block);
    static void free(const lang::Ref<MemoryBlock>& block) { free(block.get()); }
    // Joins touching free areas and drops empty ones.
    static void compactFree();

    // Read/write position used by readUTF and by callers streaming bytes in or out of the heap.
    static std::uint32_t position() noexcept { return mPosition; }
    static void setPosition(std::uint32_t value) noexcept { mPosition = value; }
    // The whole heap.
    static std::span<std::uint8_t> heap() noexcept { return {mMemory.get(), mLength}; }
    static std::uint32_t length() noexcept { return mLength; }
    // The bytes [address, address + count); a range outside the heap is a lang::RangeError.
    static std::span<std::uint8_t> range(std::uint32_t address, std::uint32_t count) {
        check(address, count);
        return {mMemory.get() + address, count};
    }

    // Writes the heap report through the game's log.
    static void info();

    // Reads a string stored as an unsigned 16-bit little-endian byte length and that many UTF-8
    // bytes at `address`; the position ends behind it.
    static std::string readUTF(std::uint32_t address);

    // The free-area lists (parallel; area i is [position i, position i + length i)).
    static const std::vector<std::uint32_t>& freeAreaPositions() noexcept { return mFreeAreaPositions; }
    static const std::vector<std::uint32_t>& freeAreaLengths() noexcept { return mFreeAreaLengths; }

    // Fast loads: unsigned 8 and 16 bit, signed 32 bit, 32-bit float widened, 64-bit float.
    static std::int32_t li8(std::uint32_t address) { return load<std::uint8_t>(address); }
    static std::int32_t li16(std::uint32_t address) { return load<std::uint16_t>(address); }
    static std::int32_t li32(std::uint32_t address) { return load<std::int32_t>(address); }
    static double lf32(std::uint32_t address) { return load<float>(address); }
    static double lf64(std::uint32_t address) { return load<double>(address); }
    // Fast stores: the low 8, 16 or 32 bits of the value, or the value as a 32-bit (rounded) or
    // 64-bit float.
    static void si8(std::int32_t value, std::uint32_t address) { store(static_cast<std::uint8_t>(value), address); }
    static void si16(std::int32_t value, std::uint32_t address) { store(static_cast<std::uint16_t>(value), address); }
    static void si32(std::int32_t value, std::uint32_t address) { store(value, address); }
    static void sf32(double value, std::uint32_t address) { store(toFloat32(value), address); }
    static void sf64(double value, std::uint32_t address) { store(value, address); }

    // Rounds to the nearest 32-bit float; beyond the float range the result is ±infinity (or the
    // largest float within half a step of it), as IEEE rounding gives, without relying on the
    // undefined out-of-range cast.
    static float toFloat32(double value) noexcept {
        const double magnitude = value < 0 ? -value : value;
        if (magnitude > static_cast<double>(FLT_MAX)) [[unlikely]] {
            const float rounded = magnitude < 0x1.ffffffp127 ? FLT_MAX : HUGE_VALF;
            return value < 0 ? -rounded : rounded;
        }
        return static_cast<float>(value);
    }

private:
    struct FreeDeleter {
        void operator()(std::uint8_t* p) const noexcept { std::free(p); }
    };

    static void check(std::uint32_t address, std::uint32_t count) {
        if (static_cast<std::uint64_t>(address) + count > mLength) [[unlikely]]
            outOfRange(address, count);
    }
    [[noreturn]] static void outOfRange(std::uint32_t address, std::uint32_t count);

    template <class T>
    static T load(std::uint32_t address) {
        check(address, sizeof(T));
        T v;
        std::memcpy(&v, mMemory.get() + address, sizeof(T));
        if constexpr (std::endian::native == std::endian::big) v = swapBytes(v);
        return v;
    }
    template <class T>
    static void store(T v, std::uint32_t address) {
        check(address, sizeof(T));
        if constexpr (std::endian::native == std::endian::big) v = swapBytes(v);
        std::memcpy(mMemory.get() + address, &v, sizeof(T));
    }
    template <class T>
    static T swapBytes(T v) noexcept {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
        std::memcpy(&v, b, sizeof(T));
        return v;
    }

    static lang::Ref<MemoryBlock> grant(std::size_t area, std::uint32_t requiredLength);

    static inline std::unique_ptr<std::uint8_t[], FreeDeleter> mMemory;
    static inline std::uint32_t mLength = 0;
    static inline std::uint32_t mPosition = 0;
    static inline std::vector<std::uint32_t> mFreeAreaLengths;
    static inline std::vector<std::uint32_t> mFreeAreaPositions;
};

}  // namespace engine::utils::memory
