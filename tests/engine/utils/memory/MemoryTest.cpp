/*
 * Tests the heap behind the static Memory interface: constructing a Memory object installs a heap
 * whose first 1024 bytes are reserved, and allocate, allocateTail and free then hand out and take
 * back MemoryBlock ranges, tracked in two parallel lists of free-area positions and lengths. The
 * fixture captures log lines and builds a 2024-byte heap before each test, so every fixture test
 * starts from the single free area [1024, 1000]. Freed ranges join their neighbours only in some
 * cases and compactFree merges the rest, which the tests trace byte by byte. The last tests cover
 * bounds-checked little-endian loads and stores and readUTF.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameHooks.h"
#include "engine/utils/memory/Memory.h"
#include "lang/Error.h"

namespace {

using engine::utils::memory::Memory;
using engine::utils::memory::MemoryBlock;
using Areas = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Keeps each logged text as a std::string, so tests can compare the reports of info() and of
// failed allocations line by line.
struct CapturedLog : engine::core::GameHooks {
    std::vector<std::string> lines;
    void log(const lang::String& text) override { lines.push_back(text.str()); }
};

class MemoryTest : public ::testing::Test {
protected:
    // 1024 reserved bytes and 1000 to grant.
    static constexpr std::uint32_t kSize = 2024;

    // Installs the capturing hooks for the whole test; the heap set up by the local object stays
    // in place after it goes out of scope, since every test allocates after SetUp returns.
    void SetUp() override {
        engine::core::GameHooks::install(&hooks);
        Memory heap(kSize);
    }

    // Zips the parallel position and length lists into pairs in list order, reading the live lists
    // on each step.
    static Areas areas() {
        Areas out;
        for (std::size_t i = 0; i < Memory::freeAreaPositions().size(); ++i)
            out.emplace_back(Memory::freeAreaPositions()[i], Memory::freeAreaLengths()[i]);
        return out;
    }

    // Installed by address in SetUp, so it has to stay alive for as long as the test logs.
    CapturedLog hooks;
};

TEST_F(MemoryTest, DefaultHeapGrantsFirstFitFromByte1024) {
    Memory heap;
    // The default size; the free area below spans from the first grant's tail up to this length.
    EXPECT_EQ(Memory::length(), 66513248u);
    auto a = Memory::allocate(100);
    EXPECT_EQ(a->position(), 1024u);
    EXPECT_EQ(a->length(), 100u);
    EXPECT_EQ(a->tail(), 1124u);
    // 66513248 − 1124 = 66512124: the one free area now starts at the grant's tail.
    EXPECT_EQ(areas(), (Areas{{1124, 66512124}}));
    auto b = Memory::allocate(0);  // 0 bytes take 32
    EXPECT_EQ(b->position(), 1124u);
    EXPECT_EQ(b->length(), 32u);
    // A block with no level tag prints "null" in its place.
    EXPECT_EQ(a->toString(), "[MemoryBlock position: 1024, length: 100 null]");
    b->level = "Poklop";
    EXPECT_EQ(b->toString(), "[MemoryBlock position: 1124, length: 32 Poklop]");
}

TEST(MemoryBlockHandle, ReleaseForgetsTheRangeButNotTheReference) {
    // Built directly, not granted by a heap: position 2000, length 24, tail 2024.
    lang::Ref<MemoryBlock> block = lang::make<MemoryBlock>(2000, 24);
    lang::Ref<MemoryBlock> other = block;
    EXPECT_EQ(block->refCount(), 2);
    block->release();
    EXPECT_EQ(block->position(), 0u);
    EXPECT_EQ(block->tail(), 0u);
    EXPECT_EQ(block->refCount(), 2);  // the block's release is not the reference count's
    // Only dropping a Ref lowers the count, here from 2 to 1.
    other = nullptr;
    EXPECT_EQ(block->refCount(), 1);
}

TEST_F(MemoryTest, HeapSizeMustBeZeroOrMoreThanTheReservedBytes) {
    // Every size up to and including the 1024 reserved bytes is refused.
    for (std::uint32_t size : {1u, 512u, 1024u}) EXPECT_THROW(Memory{size}, lang::ArgumentError) << size;
    Memory smallest(1025);
    // 1025 − 1024 leaves exactly one free byte, at 1024.
    EXPECT_EQ(areas(), (Areas{{1024, 1}}));
    EXPECT_TRUE(Memory::canAllocate(1));
    EXPECT_FALSE(Memory::canAllocate(0));  // counts as 32
}

TEST_F(MemoryTest, ANewHeapForgetsGrantsAndIsZeroed) {
    auto a = Memory::allocate(500);
    // The word lies inside the grant [1024, 1524), so only the new heap can clear it.
    Memory::si32(-1, 1500);
    Memory again(kSize);
    EXPECT_EQ(areas(), (Areas{{1024, 1000}}));
    EXPECT_EQ(Memory::li32(1500), 0);
}

TEST_F(MemoryTest, ExactFitLeavesAnEmptyAreaUntilCompacted) {
    auto a = Memory::allocate(1000);
    // 1024 + 1000 = 2024: the exhausted area stays in the list with length 0.
    EXPECT_EQ(areas(), (Areas{{2024, 0}}));
    EXPECT_FALSE(Memory::canAllocate(1));
    Memory::info();
    // Used bytes include the reserved 1024: 2024 heap bytes minus 0 free.
    EXPECT_EQ(hooks.lines, (std::vector<std::string>{
                               "[MEM] Free blocks:   1",
                               "[MEM]      block: 2024 / 0",
                               "[MEM] Free bytes:    0",
                               "[MEM] Used bytes:    2024",
                           }));
    // A single empty area is left alone; with another area present it is dropped.
    Memory::compactFree();
    EXPECT_EQ(areas(), (Areas{{2024, 0}}));
    // The block's tail 2024 is the empty area's position, so the two join into [1024, 1000].
    Memory::free(a);
    EXPECT_EQ(areas(), (Areas{{1024, 1000}}));
}

TEST_F(MemoryTest, FreedNeighboursJoinLazilyAndCompactFreeCollectsThem) {
    auto a = Memory::allocate(100);
    auto b = Memory::allocate(200);
    auto c = Memory::allocate(300);
    Memory::free(a);  // before the big area, touches nothing free
    // Layout: A [1024, 1124), B [1124, 1324), C [1324, 1624), free [1624, 400]; the area list
    // stays sorted by position.
    EXPECT_EQ(areas(), (Areas{{1024, 100}, {1624, 400}}));
    Memory::free(b);  // C follows B: its own area, touching A's
    EXPECT_EQ(areas(), (Areas{{1024, 100}, {1124, 200}, {1624, 400}}));
    // Freeing also releases the handle, zeroing its position and tail.
    EXPECT_EQ(b->position(), 0u);
    EXPECT_EQ(b->tail(), 0u);
    Memory::compactFree();
    // [1024, 100] and [1124, 200] touch, so compactFree makes them one area of 300.
    EXPECT_EQ(areas(), (Areas{{1024, 300}, {1624, 400}}));
    Memory::free(c);  // joins the area on its right and the one before it
    // C [1324, 1624) meets 1024 + 300 on its left and 1624 on its right, leaving one area.
    EXPECT_EQ(areas(), (Areas{{1024, 1000}}));
}

TEST_F(MemoryTest, FreeingTheLastGrantMovesTheAreaBackAndJoinsTheOneBefore) {
    auto a = Memory::allocate(100);
    auto b = Memory::allocate(100);
    Memory::free(b);
    // B's tail 1224 was the free area's head, so the area moves back to 1124 and grows by 100.
    EXPECT_EQ(areas(), (Areas{{1124, 900}}));
    auto b2 = Memory::allocate(100);
    auto c = Memory::allocate(50);
    Memory::free(a);
    // Now B2 [1124, 1224), C [1224, 1274) and the area [1274, 750]; A comes back as an area of its
    // own.
    EXPECT_EQ(areas(), (Areas{{1024, 100}, {1274, 750}}));
    Memory::free(b2);  // [1124, 1224): the area before ends at its head, C holds its tail
    EXPECT_EQ(areas(), (Areas{{1024, 100}, {1124, 100}, {1274, 750}}));
    Memory::free(c);  // [1224, 1274): joins 1274 and the area [1124, 1224) before it
    EXPECT_EQ(areas(), (Areas{{1024, 100}, {1124, 900}}));
}

TEST_F(MemoryTest, AllocateTailTakesTheStartOfTheLastAreaElseFirstFit) {
    auto a = Memory::allocate(200);
    auto b = Memory::allocate(100);
    Memory::free(a);
    // After A (200) and B (100) the big area starts at 1324.
    EXPECT_EQ(areas(), (Areas{{1024, 200}, {1324, 700}}));
    EXPECT_EQ(Memory::allocateTail(50)->position(), 1324u);
    // 1324 + 50 = 1374: allocateTail keeps taking the head of the last area, leaving [1974, 50].
    EXPECT_EQ(Memory::allocateTail(600)->position(), 1374u);
    EXPECT_EQ(areas(), (Areas{{1024, 200}, {1974, 50}}));
    // The last area is too short: first fit from the front.
    EXPECT_EQ(Memory::allocateTail(100)->position(), 1024u);
    EXPECT_EQ(Memory::allocateTail(0)->position(), 1974u);  // 32 bytes
    // The 100 bytes came from [1024, 200] and the 32 from [1974, 50]: 1974 + 32 = 2006 and 50 − 32
    // = 18.
    EXPECT_EQ(areas(), (Areas{{1124, 100}, {2006, 18}}));
}

TEST_F(MemoryTest, ExhaustedAreasDropOutAndLaterFreesAppend) {
    auto first = Memory::allocate(100);
    auto second = Memory::allocate(900);
    // First's tail 1124 is Second's head, a granted range, so First becomes an area of its own
    // beside the empty [2024, 0].
    Memory::free(first);
    Memory::compactFree();  // drops the exhausted area at the end
    EXPECT_EQ(areas(), (Areas{{1024, 100}}));
    Memory::free(second);  // behind every free area: appended, not joined
    EXPECT_EQ(areas(), (Areas{{1024, 100}, {1124, 900}}));
    // X and Y take the two areas exactly, leaving only exhausted ones for compactFree to drop.
    auto x = Memory::allocate(100);
    auto y = Memory::allocate(900);
    Memory::compactFree();
    EXPECT_TRUE(areas().empty());
    EXPECT_FALSE(Memory::canAllocate(1));
    // With no area left, allocateTail throws instead of granting anything.
    EXPECT_THROW(Memory::allocateTail(1), lang::MemoryError);
    Memory::free(y);  // into an empty list
    Memory::free(x);
    // Y went into the empty list as [1124, 900]; X's tail 1124 is Y's head, so they join into
    // [1024, 1000].
    EXPECT_EQ(areas(), (Areas{{1024, 1000}}));
}

TEST_F(MemoryTest, FailedAllocationLogsTheReportAndLeavesTheListsAlone) {
    auto a = Memory::allocate(100);
    auto b = Memory::allocate(100);
    Memory::free(a);  // [1024, 100], [1224, 800]
    const Areas before = areas();
    try {
        // 801 is more than either area holds (100 and 800), so the allocation fails.
        Memory::allocate(801);
        FAIL() << "expected a MemoryError";
    } catch (const lang::MemoryError& e) {
        // The error carries no message; the details go to the log checked below.
        EXPECT_EQ(e.message(), "");
    }
    EXPECT_EQ(areas(), before);
    // The report lists the areas from last to first; used bytes are 2024 − 900 = 1124, reserved
    // bytes included.
    EXPECT_EQ(hooks.lines, (std::vector<std::string>{
                               "[MEMORY] FAILED TO ALLOCATE: 801",
                               "[MEM] Free blocks:   2",
                               "[MEM]      block: 1224 / 800",
                               "[MEM]      block: 1024 / 100",
                               "[MEM] Free bytes:    900",
                               "[MEM] Used bytes:    1124",
                           }));
    // These two fill both areas exactly, so nothing is left even for the 32 bytes a zero-byte
    // request takes.
    auto front = Memory::allocate(100);
    auto rest = Memory::allocate(800);
    hooks.lines.clear();
    EXPECT_THROW(Memory::allocate(0), lang::MemoryError);
    EXPECT_EQ(hooks.lines.at(0), "[MEMORY] FAILED TO ALLOCATE: 32");  // the size after the 0-to-32 rule
}

TEST_F(MemoryTest, ALevelsBlocksAreFreedByTheirTag) {
    std::vector<lang::Ref<MemoryBlock>> blocks;
    const char* levels[] = {"Univerzal", "Poklop", "Poklop", "Univerzal", "Poklop"};
    for (const char* level : levels) {
        // The grants follow each other at 1024, 1124, 1224, 1324 and 1424, 100 bytes each.
        blocks.push_back(Memory::allocate(100));
        blocks.back()->level = level;
    }
    // Freed from last to first: 1424 joins the area at 1524, 1224 stands alone because 1324 is
    // still held, then 1124 joins it at its head.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if ((*it)->level == "Poklop") Memory::free(*it);
    Memory::compactFree();
    EXPECT_EQ(areas(), (Areas{{1124, 200}, {1424, 600}}));
    Memory::info();
    // 2024 − (200 + 600) = 1224.
    EXPECT_EQ(hooks.lines.back(), "[MEM] Used bytes:    1224");
}

TEST_F(MemoryTest, ABlockFreedTwiceOnlyAddsAnEmptyAreaAtZero) {
    auto a = Memory::allocate(100);
    auto keep = Memory::allocate(100);
    Memory::free(a);
    // The first free released the handle, so this one hands over position 0 and tail 0 and adds
    // the empty area [0, 0].
    Memory::free(a);
    EXPECT_EQ(areas(), (Areas{{0, 0}, {1024, 100}, {1224, 800}}));
    Memory::compactFree();
    // compactFree drops the empty area at 0 because other areas exist.
    EXPECT_EQ(areas(), (Areas{{1024, 100}, {1224, 800}}));
    auto released = Memory::allocate(50);
    released->release();  // forgets the range: it stays granted
    EXPECT_EQ(released->length(), 0u);
    // 1024 + 50 = 1074: the area shrank by the grant and release gave nothing back.
    EXPECT_EQ(areas(), (Areas{{1074, 50}, {1224, 800}}));
}

TEST_F(MemoryTest, RangesTheHeapCannotHaveGrantedAreRejected) {
    auto a = Memory::allocate(100);
    auto b = Memory::allocate(100);
    Memory::free(a);
    const Areas before = areas();  // [1024, 100], [1224, 800]
    // Each handle names a range free refuses: overlapping a free area, lying inside one, ending
    // past 2024, starting in the reserved bytes, repeating A's freed range, or ending before it
    // starts.
    MemoryBlock overlapsFreeArea(1100, 50);
    MemoryBlock insideFreeTail(1300, 10);
    MemoryBlock pastTheEnd(2000, 100);
    MemoryBlock inReservedBytes(1000, 24);
    MemoryBlock secondHandleOnA(1024, 100);
    MemoryBlock reversed(1200, 0);
    // The tail is set directly to 1150, 50 bytes before the position 1200.
    reversed.mTail = 1150;
    for (MemoryBlock* bad : {&overlapsFreeArea, &insideFreeTail, &pastTheEnd, &inReservedBytes,
                             &secondHandleOnA, &reversed}) {
        // Each refusal must also leave the area lists untouched.
        EXPECT_THROW(Memory::free(bad), lang::ArgumentError) << bad->toString();
        EXPECT_EQ(areas(), before) << bad->toString();
    }
    // A null block is a type error, not an argument error.
    EXPECT_THROW(Memory::free(static_cast<MemoryBlock*>(nullptr)), lang::TypeError);
    Memory::free(b);
    // B still frees normally and joins both sides into one area.
    EXPECT_EQ(areas(), (Areas{{1024, 1000}}));
}

TEST_F(MemoryTest, LoadsAndStoresAreLittleEndianAndBoundsChecked) {
    Memory::si32(0x11223344, 1500);
    // Little-endian: the lowest byte, 0x44, sits at the lowest address.
    EXPECT_EQ(Memory::li8(1500), 0x44);
    EXPECT_EQ(Memory::li16(1500), 0x3344);
    EXPECT_EQ(Memory::li16(1502), 0x1122);
    Memory::si16(-1, 1600);  // low 16 bits, read back unsigned
    EXPECT_EQ(Memory::li16(1600), 0xFFFF);
    // Only the low byte of 0x1FF is stored.
    Memory::si8(0x1FF, 1600);
    EXPECT_EQ(Memory::li8(1600), 0xFF);
    Memory::sf32(0.1, 1700);  // rounded to float32
    EXPECT_EQ(Memory::lf32(1700), static_cast<double>(0.1f));
    // 0x3DCCCCCD is the IEEE 754 single-precision pattern of 0.1f, read back as an integer.
    EXPECT_EQ(Memory::li32(1700), 0x3DCCCCCD);
    Memory::sf32(1e300, 1704);
    // 1e300 lies beyond the float32 range and is stored as infinity.
    EXPECT_EQ(Memory::lf32(1704), HUGE_VAL);
    Memory::sf64(-2.5, 1800);
    EXPECT_EQ(Memory::lf64(1800), -2.5);
    // The double's sign and exponent byte is the highest, so it lands at 1800 + 7.
    EXPECT_EQ(Memory::li8(1807), 0xC0);

    // Last valid addresses, then one past them; address arithmetic must not wrap.
    const std::uint32_t end = kSize;
    // end − 4 is the last address where 4 bytes fit: [2020, 2024).
    Memory::si32(7, end - 4);
    EXPECT_EQ(Memory::li32(end - 4), 7);
    Memory::sf64(1.0, end - 8);
    Memory::si8(1, end - 1);
    struct Access { const char* what; void (*run)(std::uint32_t); std::uint32_t address; };
    // Each entry needs at least one byte at or past 2024; the last two check that 0xFFFFFFFE + 4
    // and −4 taken as unsigned are not wrapped into small addresses.
    const Access outside[] = {
        {"li8", [](std::uint32_t a) { Memory::li8(a); }, end},
        {"li16", [](std::uint32_t a) { Memory::li16(a); }, end - 1},
        {"li32", [](std::uint32_t a) { Memory::li32(a); }, end - 3},
        {"lf32", [](std::uint32_t a) { Memory::lf32(a); }, end - 2},
        {"lf64", [](std::uint32_t a) { Memory::lf64(a); }, end - 7},
        {"si8", [](std::uint32_t a) { Memory::si8(1, a); }, end},
        {"si16", [](std::uint32_t a) { Memory::si16(1, a); }, end - 1},
        {"si32", [](std::uint32_t a) { Memory::si32(1, a); }, end - 1},
        {"sf32", [](std::uint32_t a) { Memory::sf32(1, a); }, end - 3},
        {"sf64", [](std::uint32_t a) { Memory::sf64(1, a); }, end - 4},
        {"li32 wrap", [](std::uint32_t a) { Memory::li32(a); }, 0xFFFFFFFEu},
        {"si32 negative", [](std::uint32_t a) { Memory::si32(1, a); }, static_cast<std::uint32_t>(-4)},
    };
    // Each access must throw a RangeError whose message says "out of range"; returning normally
    // counts as a failure.
    for (const Access& access : outside) {
        try {
            access.run(access.address);
            ADD_FAILURE() << access.what << " at " << access.address << " did not throw";
        } catch (const lang::RangeError& e) {
            EXPECT_NE(e.message().find("out of range"), std::string::npos) << e.message();
        }
    }
    // 2000 + 25 = 2025 runs one byte past the heap, while 2000 + 24 ends exactly at 2024.
    EXPECT_THROW(Memory::range(2000, 25), lang::RangeError);
    EXPECT_EQ(Memory::range(2000, 24).size(), 24u);
}

TEST_F(MemoryTest, ReadUTFReadsALengthPrefixedStringAndMovesThePosition) {
    const std::string text = "Univerzal/MenuKlik \xc3\xa9";
    // The 16-bit length counts bytes: 21 here, the last character taking two.
    Memory::si16(static_cast<std::int32_t>(text.size()), 1100);
    for (std::size_t i = 0; i < text.size(); ++i)
        Memory::si8(static_cast<unsigned char>(text[i]), static_cast<std::uint32_t>(1102 + i));
    EXPECT_EQ(Memory::readUTF(1100), text);
    // The position ends after the text: 1102 + 21 = 1123.
    EXPECT_EQ(Memory::position(), 1102 + text.size());
    Memory::si16(0, 1300);
    EXPECT_EQ(Memory::readUTF(1300), "");
    // An empty string still moves the position past its 2-byte length.
    EXPECT_EQ(Memory::position(), 1302u);

    // A length running past the end of the heap is a range error; the position stays.
    Memory::si16(30, kSize - 20);
    EXPECT_THROW(Memory::readUTF(kSize - 20), lang::RangeError);
    // At 2023 not even the 2-byte length fits.
    EXPECT_THROW(Memory::readUTF(kSize - 1), lang::RangeError);
    // Failed reads leave the position where the last successful read put it.
    EXPECT_EQ(Memory::position(), 1302u);
}

}  // namespace
