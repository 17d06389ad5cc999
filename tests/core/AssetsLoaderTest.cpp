// The level-file loader: packs written with tools/lvl into a temporary data directory, read on
// the headless runtime's frames into the registry.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "support/AssetsTestSupport.h"
#include "display/TimelineMemoryBlock.h"
#include "engine/utils/memory/Memory.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/VertexBuffer3D.h"
#include "lvl/LevelFormat.h"
#include "lvl/LevelWriter.h"

namespace {

using core::Assets;
using engine::utils::memory::Memory;
using km2test::AssetsTest;
using km2test::FakeSound;
using lang::Ref;
using lvl::LevelWriter;
using lvl::TimelineBlock;

// Deterministic filler bytes. Each byte is seed + i·31 wrapped to 8 bits, so seed 1 gives 1, 32,
// 63, 94, …
std::vector<std::uint8_t> bytesOf(std::size_t n, std::uint8_t seed = 1) {
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 31);
    return b;
}

// Copies `n` bytes of the engine heap starting at `head`, so heap blocks can be compared with
// plain vectors.
std::vector<std::uint8_t> heapBytes(std::uint32_t head, std::uint32_t n) {
    auto r = Memory::range(head, n);
    return {r.begin(), r.end()};
}

// One pack that uses most commands: the strings, image names, timeline definitions, names, sound
// groups and a raw sound must all land in the static registry, and the completion must run once.
TEST_F(AssetsTest, APackFillsTheRegistryAndCompletesTheLoad) {
    const std::vector<std::uint8_t> code = {2, 0, 9, 9, 9, 0};  // frame count 2, then operations
    const std::vector<std::uint8_t> raw = bytesOf(300);
    LevelWriter w;
    w.useLevel("Poklop")
        .stringPool({{0, "start"}, {254, "last"}})
        .imageNames({{"Poklop/Dvere", 1400}, {"Poklop/Okno", 3}})
        .walkData()
        .pathData()
        .timelineData(TimelineBlock()
                          .header(77)
                          .object(600, code)
                          .shape2(120, 1, 30, 4)
                          .name(600, "Poklop/Dvere")
                          .name(5, "Hrnec")
                          .soundGroup(3, "voices"))
        .defineSoundRAW("Vitr", raw)
        .timelineData2(TimelineBlock().soundGroup(1, "fx"))
        .end();
    // Nothing after the end code is read.
    w.code(99);
    writePack("Poklop_A", w);

    int completed = 0;
    Assets::addAssetFileToPreloadQue("Poklop_A");
    assets().preloadFiles([&] { ++completed; });
    // Three frames are enough for this pack to be read and completed.
    runFrames(3);

    EXPECT_EQ(completed, 1);
    EXPECT_EQ(engineReady, 1);
    EXPECT_TRUE(runtime.reportedErrors().empty());
    EXPECT_TRUE(assets().isFileLoaded("Poklop"));
    EXPECT_EQ(Assets::mLevels.at("Poklop")->name, "Poklop");
    EXPECT_EQ(assets().activeLevel, "Poklop");
    EXPECT_EQ(Assets::mPoolStrings[0], "start");
    EXPECT_EQ(Assets::getString(254), "last");
    // Only indices 0 and 254 were written, so any other index reads as null.
    EXPECT_TRUE(Assets::getString(1).isNull());
    EXPECT_EQ(Assets::mImageNameIDs.at("Poklop/Dvere"), 1400u);
    EXPECT_EQ(Assets::mImageNameIDs.at("Poklop/Okno"), 3u);

    const Ref<display::TimelineMemoryBlock> def = Assets::spriteDefinitions[600];
    ASSERT_TRUE(def);
    EXPECT_EQ(def->length(), code.size());
    EXPECT_EQ(heapBytes(def->head(), def->length()), code);
    const auto& shape = Assets::shape2Definitions[120];
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->levelName, "Poklop");
    EXPECT_EQ(shape->bufferNumber, 1u);
    EXPECT_EQ(shape->firstIndex, 30u);
    EXPECT_EQ(shape->numTriangles, 4u);
    EXPECT_EQ(Assets::mNamesByIDs.at(600), "Poklop/Dvere");
    EXPECT_EQ(Assets::mIDsByNames.at("Hrnec"), 5u);
    EXPECT_EQ(Assets::mSoundGroups.at("voices"), 3u);
    EXPECT_EQ(Assets::mSoundGroups.at("fx"), 1u);
    // Defining groups 3 and 1 leaves four volume entries, all at 1.0.
    EXPECT_EQ(Assets::mSoundGroupVolumes, (std::vector<double>{1.0, 1.0, 1.0, 1.0}));

    // Timeline code and raw sounds are heap blocks owned by the level.
    ASSERT_EQ(Assets::mDataBlocks.size(), 2u);
    for (const auto& block : Assets::mDataBlocks) EXPECT_EQ(block->level, "Poklop");
    // Raw sounds are keyed as "level/name" and are stored as a heap block rather than a byte
    // array.
    auto rawBlock = lang::as<display::TimelineMemoryBlock>(Assets::mSoundLoopByteArrays.at("Poklop/Vitr"));
    ASSERT_TRUE(rawBlock);
    EXPECT_EQ(heapBytes(rawBlock->head(), rawBlock->length()), raw);

    // Progress of the pack ends at 1; the completion line and the heap report are logged.
    ASSERT_FALSE(progress.empty());
    // The last progress report of the pack is exactly 1.0.
    EXPECT_EQ(progress.back().fraction, 1.0);
    EXPECT_TRUE(logged("ALL PRELOADED (preloadFile) "));
    EXPECT_TRUE(logged("[MEM] Free blocks:"));
    EXPECT_TRUE(logged("NAMED IMAGE: 1400 Poklop/Dvere"));
    EXPECT_TRUE(assets().isNotPreloading());
    // After completion no file stream stays open and no current file is set.
    EXPECT_FALSE(assets().fs);
    EXPECT_TRUE(Assets::currentFile.isNull());
}

// Tests queue order, duplicates and known levels. Every pack defines level "Les" and nothing else,
// so only the order and the callbacks matter.
TEST_F(AssetsTest, QueueOrderDuplicatesAndKnownLevels) {
    for (const char* pack : {"rgba/Les_A", "rgba/Les_B", "Les_A", "Les_B", "Extra"})
        writePack(pack, LevelWriter().useLevel("Les").end());
    Assets::addAssetFileToPreloadQue("Extra");
    // With the traced osdir "rgba/", the level name expands into four packs: the "rgba/" pair
    // first, then the plain pair, each appended after "Extra".
    Assets::addAssetFileToPreload("Les");
    Assets::addAssetFileToPreloadQue("Les_A");  // already queued
    EXPECT_TRUE(traced("file already in QUE"));
    EXPECT_TRUE(traced("CONFIG::osdir =rgba/ desktop:false"));
    Assets::addAssetFileToPreloadQue("rgba/Les_B", true);  // queued: stays where it is
    // The queue keeps first-insertion order, and neither re-adding call moved or duplicated an
    // entry.
    EXPECT_EQ(Assets::sAssetsPacksToPreload,
              (std::deque<std::string>{"Extra", "rgba/Les_A", "rgba/Les_B", "Les_A", "Les_B"}));

    int completed = 0;
    assets().preloadFiles([&] { ++completed; });
    // The start of a load logs the whole queue joined with commas.
    EXPECT_TRUE(logged("Preload assets: Extra,rgba/Les_A,rgba/Les_B,Les_A,Les_B"));
    runFrames(12);
    EXPECT_EQ(completed, 1);
    // One pack per frame, each from 0 to 1.
    std::vector<std::string> opened;
    // Collapsing runs of progress entries by pack gives the order in which packs were opened.
    for (const auto& p : progress)
        if (opened.empty() || opened.back() != p.pack) opened.push_back(p.pack);
    EXPECT_EQ(opened, (std::vector<std::string>{"Extra", "rgba/Les_A", "rgba/Les_B", "Les_A", "Les_B"}));

    // A known level queues nothing; a new load without a function keeps the previous one.
    Assets::addAssetFileToPreload("Les");
    // "Les" is already loaded, so the expansion adds nothing to the queue.
    EXPECT_TRUE(Assets::sAssetsPacksToPreload.empty());
    Assets::addAssetFileToPreloadQue("Extra");
    // Called with no function, the load still runs the function from the first load, which brings
    // `completed` and `engineReady` to 2.
    assets().preloadFiles();
    runFrames(3);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(engineReady, 2);
}

// A load that never had a completion function still logs its end, but it does not signal the
// engine ready.
TEST_F(AssetsTest, ALoadWithoutCompletionFunctionCallsNeitherHook) {
    writePack("Solo", LevelWriter().useLevel("Solo").end());
    Assets::addAssetFileToPreloadQue("Solo");
    assets().preloadFiles();
    runFrames(3);
    EXPECT_TRUE(logged("ALL PRELOADED"));
    EXPECT_EQ(engineReady, 0);
}

// Ten loop sounds that take 30 ms each to decode, so the 68 ms slice budget lets only three be
// read per frame.
TEST_F(AssetsTest, SlicesYieldAfterSixtyEightMillisecondsAndResumeOnTheNextFrame) {
    km2test::FakeCodec codec(runtime, 30);  // every decoding takes 30 ms
    Assets::sSoundCodec = &codec;
    LevelWriter w;
    for (int i = 0; i < 10; ++i) w.defineSoundLoop("Loop" + std::to_string(i), FakeSound::encode(1000, 1000));
    writePack("Slow", w.end());

    int completed = 0;
    Assets::addAssetFileToPreloadQue("Slow");
    assets().preloadFiles([&] { ++completed; });
    std::vector<std::size_t> perFrame;
    for (int frame = 0; frame < 6; ++frame) {
        runFrames(1);
        perFrame.push_back(Assets::mSoundLoopByteArrays.size());
    }
    // 30, 60, 90 ms: the third command passes 68 ms and ends the slice; the pack's end schedules
    // the next (empty) step for the frame after.
    EXPECT_EQ(perFrame, (std::vector<std::size_t>{3, 6, 9, 10, 10, 10}));
    EXPECT_EQ(completed, 1);

    // Progress starts at the header, rises at every slice boundary and ends at 1.
    ASSERT_GE(progress.size(), 5u);
    // The first report comes after the 3 header bytes, so its fraction is 3 / file size.
    const double size = static_cast<double>(std::filesystem::file_size(dir.dataDir() / "Slow.lvl"));
    EXPECT_DOUBLE_EQ(progress.front().fraction, 3 / size);
    // Progress never goes down between reports.
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LE(progress[i - 1].fraction, progress[i].fraction);
    EXPECT_EQ(progress.back().fraction, 1.0);
}

// `small` decodes to exactly `kMaxDecodedSoundBytes`, which is the largest size decoded during the
// load. `big` is one byte over and is kept encoded in the heap.
TEST_F(AssetsTest, CompressedSoundsAreDecodedOrKeptInTheHeapBySize) {
    km2test::FakeCodec codec(runtime);
    Assets::sSoundCodec = &codec;
    const auto small = FakeSound::encode(500, Assets::kMaxDecodedSoundBytes);
    const auto big = FakeSound::encode(500, Assets::kMaxDecodedSoundBytes + 1);
    writePack("Snd", LevelWriter()
                         .useLevel("Majak")
                         .defineSound("Small", 10, small)
                         .defineSound("Big", 892, big)
                         .end());
    // Free heap is measured before loading. After the load, only the big sound's block should stay
    // allocated.
    const auto freeBefore = freeHeapBytes();
    loadPacks({"Snd"});

    EXPECT_EQ(Assets::mSoundNameIDs.at("Majak/Small"), 10u);
    EXPECT_EQ(Assets::mSoundNameIDs.at("Majak/Big"), 892u);
    auto smallSound = lang::as<FakeSound>(Assets::mSounds[10]);
    ASSERT_TRUE(smallSound);
    EXPECT_EQ(smallSound->bytes.size(), Assets::kMaxDecodedSoundBytes);
    // A decoded sound keeps no heap source.
    EXPECT_FALSE(Assets::mSoundSources.count(10));
    // One byte more: the sound object stays empty and its bytes stay in the heap for later.
    auto bigSound = lang::as<FakeSound>(Assets::mSounds[892]);
    ASSERT_TRUE(bigSound);
    EXPECT_TRUE(bigSound->bytes.empty());
    const auto& block = Assets::mSoundSources.at(892);
    EXPECT_EQ(block->length(), Assets::kMaxDecodedSoundBytes + 1);
    EXPECT_EQ(block->level, "Majak");
    // The source is tied to its level, so it can be released together with that level.
    EXPECT_EQ(Assets::mSoundSourceLevel.at(892), "Majak");
    EXPECT_EQ(heapBytes(block->mHead, block->length()), big);
    // The small sound's transfer block went back to the heap.
    EXPECT_EQ(freeHeapBytes(), freeBefore - block->length());
}

// Looped sounds have 1728 samples dropped in front and 576 behind. The long loop is 1000 ms at
// 44100 samples per second, and 1234 is passed through `defineSoundLoop`.
TEST_F(AssetsTest, LoopedSoundsKeepTheirBodyAndShortOnesGiveNoSamples) {
    km2test::FakeCodec codec(runtime);
    Assets::sSoundCodec = &codec;
    writePack("Loops", LevelWriter()
                           .defineSoundLoop("Long", FakeSound::encode(1000, 1000), 1234)
                           .defineSoundLoop("Short", FakeSound::encode(40, 40))
                           .end());
    loadPacks({"Loops"});
    // 44100 samples less 1728 in front and 576 behind, taken from sample 1728.
    ASSERT_EQ(codec.extracts.size(), 1u);
    // 44100 − 1728 − 576 = 41796 samples are extracted, starting at sample 1728.
    EXPECT_EQ(codec.extracts[0].samples, 44100 - 1728 - 576);
    EXPECT_EQ(codec.extracts[0].start, 1728);
    auto longLoop = lang::as<host::utils::ByteArray>(Assets::mSoundLoopByteArrays.at("Long"));
    ASSERT_TRUE(longLoop);
    // Eight bytes per sample: 41796 · 8 = 334368 bytes.
    EXPECT_EQ(longLoop->length(), std::uint32_t(44100 - 1728 - 576) * 8);
    // 40 ms is 1764 samples, fewer than the 2304 cut off: nothing, not a wrapped count.
    auto shortLoop = lang::as<host::utils::ByteArray>(Assets::mSoundLoopByteArrays.at("Short"));
    ASSERT_TRUE(shortLoop);
    EXPECT_EQ(shortLoop->length(), 0u);

    struct Case {
        double ms;
        std::int64_t samples;
    };
    // At 44.1 samples per ms: 52 ms gives 2293 samples, below the 2304 cut, so 0. 53 ms gives
    // 2337, so 2337 − 2304 = 33. Zero, negative and NaN durations give 0. A huge duration is
    // capped at 44100000000000000 samples before the 2304 are taken off.
    for (const Case c : {Case{0, 0}, Case{-5, 0}, Case{52, 0}, Case{53, 33}, Case{1000, 41796},
                         Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{1e300, 44100000000000000 - 2304}})
        EXPECT_EQ(Assets::loopSampleCount(c.ms), c.samples) << c.ms;
}

// With `sAchSounds` off, raw sounds of the "Univerzal" level that are longer than
// `kMaxUniversalRawSoundBytes` are skipped. A sound of exactly the limit, or one over the limit in
// another level, is kept.
TEST_F(AssetsTest, BigRawSoundsOfTheUniversalLevelAreSkippedOnlyWhenAsked) {
    Assets::sAchSounds = false;
    writePack("Raw", LevelWriter()
                         .useLevel("Univerzal")
                         .defineSoundRAW("Exact", bytesOf(Assets::kMaxUniversalRawSoundBytes))
                         .defineSoundRAW("Over", bytesOf(Assets::kMaxUniversalRawSoundBytes + 1))
                         .useLevel("Les")
                         .defineSoundRAW("Over", bytesOf(Assets::kMaxUniversalRawSoundBytes + 1))
                         .stringPool({{7, "after"}})
                         .end());
    loadPacks({"Raw"});
    EXPECT_TRUE(Assets::mSoundLoopByteArrays.count("Univerzal/Exact"));
    EXPECT_FALSE(Assets::mSoundLoopByteArrays.count("Univerzal/Over"));
    EXPECT_TRUE(Assets::mSoundLoopByteArrays.count("Les/Over"));
    EXPECT_EQ(Assets::mPoolStrings[7], "after");  // the skipped bytes were passed over exactly
    // The two kept sounds, "Univerzal/Exact" and "Les/Over", are the only heap blocks.
    EXPECT_EQ(Assets::mDataBlocks.size(), 2u);
}

TEST_F(AssetsTest, DamagedPacksFailWithAClearErrorAndStopReading) {
    struct Case {
        const char* name;
        LevelWriter pack;
        const char* error;   // the error shown
        const char* logged;  // the offending field in the log
    };
    // Returns a fresh writer with the valid header, so each case starts its damage right after it.
    auto header = [] { return LevelWriter(); };
    std::vector<Case> cases;
    cases.push_back({"bad magic", LevelWriter(LevelWriter::NoHeader{}).raw(std::string_view("LVM")).end(),
                     "Invalid LVL file!", nullptr});
    // Code 16 is written without a payload; the expected log refuses it as an invalid command.
    cases.push_back({"declared but unsupported code", header().code(16), "Invalid LVL file!", "Invalid command 16"});
    cases.push_back({"unknown code", header().useLevel("L").code(99), "Invalid LVL file!", "Invalid command 99"});
    cases.push_back({"level data before a level", header().defineSoundRAW("x", bytesOf(4)), "Invalid LVL file!",
                     "command before any level 18"});
    cases.push_back({"string index", header().stringPool({{255, "x"}}), "Invalid LVL file!", "string index 255"});
    // A string count of −1 must be refused, not read as a huge unsigned count.
    cases.push_back({"negative string count", header().code(31).i16(-1), "Invalid LVL file!", "string count -1"});
    // The declared 1000 names run past the end of the file, which is caught as a bad count rather
    // than as a read at end of file.
    cases.push_back({"count beyond the file", header().code(30).i16(1000).utf("a").i16(1), "Invalid LVL file!",
                     "image name count 1000"});
    cases.push_back({"image id", header().imageNames({{"a", 12384}}), "Invalid LVL file!", "image id 12384"});
    cases.push_back({"negative image id", header().imageNames({{"a", -2}}), "Invalid LVL file!", "image id -2"});
    cases.push_back({"sound id", header().useLevel("L").defineSound("s", 893, bytesOf(4)), "Invalid LVL file!",
                     "sound id 893"});
    cases.push_back({"negative sound id", header().useLevel("L").defineSound("s", -1, bytesOf(4)),
                     "Invalid LVL file!", "sound id -1"});
    cases.push_back({"definition id", header().useLevel("L").timelineData(TimelineBlock().object(2968, {1, 0, 0})),
                     "Invalid LVL file!", "timeline definition id 2968"});
    cases.push_back({"definition without frame count",
                     header().useLevel("L").timelineData(TimelineBlock().object(1, {1})), "Invalid LVL file!",
                     "timeline definition length 1"});
    cases.push_back({"shape id", header().useLevel("L").timelineData(TimelineBlock().shape2(3662, 0, 0, 1)),
                     "Invalid LVL file!", "shape id 3662"});
    // A payload length of 0xFFFFFFF0 (logged as 4294967280) is checked against the file before
    // anything is allocated.
    cases.push_back({"payload beyond the file", header().useLevel("L").code(18).utf("x").u32(0xFFFFFFF0u),
                     "Invalid LVL file!", "raw sound length 4294967280"});
    cases.push_back({"name table beyond the file",
                     header().useLevel("L").code(10).u32(0).u8(0).u32(0x40000000u), "Invalid LVL file!",
                     "name count 1073741824"});
    cases.push_back({"timeline shape v1", header().useLevel("L").code(10).u32(0).u8(12), "Invalid Timeline command",
                     nullptr});
    // A string declaring 40 bytes with only 3 present ends in the runtime's end-of-file error, not
    // in the loader's own text.
    cases.push_back({"cut inside a string", header().code(1).u16(40).raw(std::string_view("Pok")),
                     "Error #2030: End of file was encountered.", nullptr});

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // State is reset and the hooks reinstalled for each case, so the errors, log lines and
        // strings seen belong to this pack alone.
        Assets::resetForTests();
        installHooks();
        trace.clear();
        runtime.clearReportedErrors();
        // A good command after the damage shows that nothing further is read.
        c.pack.stringPool({{9, "after"}}).end();
        writePack("Bad", c.pack);
        int completed = 0;
        Assets::addAssetFileToPreloadQue("Bad");
        Assets::addAssetFileToPreloadQue("Next");
        // "Next" is written after it is queued. That is fine, because it would only be opened
        // after "Bad".
        writePack("Next", LevelWriter().stringPool({{10, "next"}}).end());
        assets().preloadFiles([&] { ++completed; });
        runFrames(4);

        ASSERT_EQ(runtime.reportedErrors().size(), 1u);
        EXPECT_NE(runtime.reportedErrors()[0].find(c.error), std::string::npos) << runtime.reportedErrors()[0];
        EXPECT_TRUE(logged(std::string("[ASSETS] ") + c.error));  // no engine: the error is logged
        if (c.logged) {
            EXPECT_TRUE(logged(c.logged));
        }
        // String 9 is set by the good command after the damage, so it staying null proves reading
        // stopped.
        EXPECT_TRUE(Assets::mPoolStrings[9].isNull());
        // The pack is closed and nothing goes on by itself: no next pack, no completion.
        EXPECT_FALSE(assets().fs);
        EXPECT_FALSE(assets().bProcessingCommands);
        // String 10 would come from "Next"; staying null shows the queue halted after the failure.
        EXPECT_TRUE(Assets::mPoolStrings[10].isNull());
        EXPECT_EQ(completed, 0);
    }
}

TEST_F(AssetsTest, TheLoaderKnowsExactlyTheCodesOfTheLevelFileTable) {
    // Every code after a level, its payload left out: the loader refuses a code it does not know
    // as such, and fails any other later, on the payload (or loads it). The fuzz seeds and the
    // writer read packs by the table (lvl/LevelFormat.h), so the two must name the same codes.
    auto loadAlone = [&](const LevelWriter& pack) {
        Assets::resetForTests();
        installHooks();
        trace.clear();
        runtime.clearReportedErrors();
        writePack("Code", pack);
        Assets::addAssetFileToPreloadQue("Code");
        assets().preloadFiles([] {});
        runFrames(2);
        return runtime.reportedErrors().empty() ? std::string() : runtime.reportedErrors()[0];
    };
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE("command " + std::to_string(code));
        const auto c = static_cast<std::uint8_t>(code);
        const std::string error = loadAlone(LevelWriter().useLevel("L").code(c).end());
        // The "Invalid command " line appears exactly when the code is missing from the table of
        // `lvl::findCommand`.
        EXPECT_EQ(logged("Invalid command "), lvl::findCommand(c) == nullptr) << error;
        if (!lvl::findCommand(c)) {
            EXPECT_TRUE(logged("Invalid command " + std::to_string(code))) << error;
        }
    }
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE("timeline sub-command " + std::to_string(code));
        const auto c = static_cast<std::uint8_t>(code);
        // Timeline data with a zero leading word followed by sub-command `c`. Only sub-commands
        // unknown to `lvl::findTimelineCommand` may give the timeline error.
        const std::string error = loadAlone(LevelWriter().useLevel("L").code(lvl::cmd::TimelineData).u32(0).u8(c));
        EXPECT_EQ(error.find("Invalid Timeline command") != std::string::npos, lvl::findTimelineCommand(c) == nullptr)
            << error;
    }
}

// Tests packs that cannot be opened. A missing file fails with the runtime's file error, and names
// that leave the data directory are refused as invalid pack names.
TEST_F(AssetsTest, MissingAndEscapingPacksFailInsideTheGuard) {
    struct Case {
        const char* pack;
        const char* error;
    };
    std::filesystem::create_directories(dir.dataDir());
    std::filesystem::create_directories(dir.path() / "Outside");
    // A readable pack outside the data directory that would set string 1 if it were ever read.
    LevelWriter().stringPool({{1, "outside"}}).end().save(dir.path() / "Outside" / "Pack.lvl");
    for (const Case c : {Case{"Nowhere", "Error #3003: File or directory does not exist."},
                         Case{"../Outside/Pack", "Invalid pack name: ../Outside/Pack"},
                         Case{"/etc/hostname", "Invalid pack name: /etc/hostname"}}) {
        SCOPED_TRACE(c.pack);
        Assets::resetForTests();
        installHooks();
        runtime.clearReportedErrors();
        Assets::addAssetFileToPreloadQue(c.pack);
        assets().preloadFiles([] {});
        runFrames(2);
        ASSERT_EQ(runtime.reportedErrors().size(), 1u);
        EXPECT_NE(runtime.reportedErrors()[0].find(c.error), std::string::npos) << runtime.reportedErrors()[0];
        EXPECT_TRUE(logged(std::string("[ASSETS] ") + c.error));
        // String 1 staying null shows the escaping names never read the outside pack.
        EXPECT_TRUE(Assets::mPoolStrings[1].isNull());
        EXPECT_FALSE(assets().fs);
    }
}

TEST_F(AssetsTest, ASliceWithNoOpenPackGoesOnWithTheQueue) {
    writePack("One", LevelWriter().stringPool({{1, "one"}}).end());
    int completed = 0;
    // The queue is empty here ("One" is written but not queued), so the load completes at once.
    assets().preloadFiles([&] { ++completed; });
    runFrames(2);
    EXPECT_EQ(completed, 1);

    // A resume (as after an upload) with nothing open: the queued pack is scheduled, then read.
    Assets::addAssetFileToPreloadQue("One");
    // With no pack open and a non-empty queue, resuming schedules the next pack for a later frame
    // instead of reading it now.
    assets().onProcessCommands();
    EXPECT_TRUE(assets().bPreloadWaiting);
    runFrames(3);
    EXPECT_EQ(Assets::mPoolStrings[1], "one");
    EXPECT_EQ(completed, 2);

    // ... and with an empty queue it completes the load once.
    assets().onProcessCommands();
    // The completion runs right away, with no frame needed.
    EXPECT_EQ(completed, 3);
}

TEST_F(AssetsTest, APackPausedForAnUploadIsNotOpenedOver) {
    // Each decode takes 100 ms, above the 68 ms budget, so every frame reads one command and
    // "First" stays open between frames.
    km2test::FakeCodec codec(runtime, 100);
    Assets::sSoundCodec = &codec;
    writePack("First", LevelWriter()
                           .defineSoundLoop("a", FakeSound::encode(1000, 1000))
                           .defineSoundLoop("b", FakeSound::encode(1000, 1000))
                           .end());
    writePack("Second", LevelWriter().stringPool({{2, "second"}}).end());
    Assets::addAssetFileToPreloadQue("First");
    Assets::addAssetFileToPreloadQue("Second");
    int completed = 0;
    assets().preloadFiles([&] { ++completed; });
    runFrames(1);
    ASSERT_TRUE(assets().fs);  // "First" is open, one command read
    const std::uint64_t position = assets().fs->position();

    // A stray request to open the next pack while "First" is open does nothing.
    assets().preloadFile();
    EXPECT_EQ(Assets::currentFile, "First");
    EXPECT_EQ(assets().fs->position(), position);
    // "Second" is still queued, untouched by the stray call.
    EXPECT_EQ(Assets::sAssetsPacksToPreload.size(), 1u);
    runFrames(5);
    EXPECT_EQ(Assets::mSoundLoopByteArrays.size(), 2u);
    EXPECT_EQ(Assets::mPoolStrings[2], "second");
    EXPECT_EQ(completed, 1);
}

// With a running engine: the shape buffers go to its context, errors to its fatal-error display.
class AssetsEngineTest : public AssetsTest {
protected:
    // Starting the engine gives shape buffers a context and sends errors to the fatal-error
    // display.
    AssetsEngineTest() { startEngine(); }
};

TEST_F(AssetsEngineTest, ShapeBuffersBecomeTheLevelsGpuBuffers) {
    // 18 floats and 3 indices make 3 vertices of 6 floats each.
    const lvl::ShapeBuffer first{{0, 0, 1, 1, 1, 1, 10, 0, 1, 0, 0, 1, 0, 10, 0, 1, 0, 1}, {0, 1, 2}};
    // 24 floats make 4 vertices of 6. The two triangles' highest index is 3.
    const lvl::ShapeBuffer second{std::vector<float>(6 * 4, 0.5f), {0, 1, 2, 2, 3, 0}};
    writePack("Shapes", LevelWriter()
                            .useLevel("Nora")
                            .shapeBuffers({})
                            .stringPool({{3, "between"}})
                            .shapeBuffers({first, second})
                            .end());
    loadPacks({"Shapes"});
    ASSERT_TRUE(runtime.reportedErrors().empty()) << runtime.reportedErrors()[0];
    EXPECT_EQ(Assets::mPoolStrings[3], "between");  // count 0 is one byte
    const auto& level = *Assets::mLevels.at("Nora");
    ASSERT_EQ(level.vertexBuffers.size(), 2u);
    ASSERT_EQ(level.indexBuffers.size(), 2u);
    EXPECT_EQ(level.vertexBuffers[0]->numVertices(), 3);
    EXPECT_EQ(level.vertexBuffers[0]->data32PerVertex(), 6);
    EXPECT_EQ(level.vertexBuffers[1]->numVertices(), 4);
    EXPECT_EQ(level.indexBuffers[0]->numIndices(), 3);
    EXPECT_EQ(level.indexBuffers[1]->numIndices(), 6);
    EXPECT_EQ(level.indexBuffers[1]->maxIndex(), 3u);
}

// The box shows the error's message with the pack and what is wrong in it, then the stack trace's
// frames that have names, indented with spaces; the log keeps the message and every frame.
TEST_F(AssetsEngineTest, ErrorsGoToTheFatalErrorDisplayNamingThePackAndTheFault) {
    // A pack cut in half inside a texture, as an interrupted copy leaves it.
    LevelWriter whole;
    // A 400-byte texture; `cut` keeps only the first half of this pack's bytes, so the texture
    // ends early.
    whole.useLevel("L").textureData("L/Big", 0, bytesOf(400)).end();
    const std::vector<std::uint8_t>& wholeBytes = whole.bytes();
    LevelWriter cut(LevelWriter::NoHeader{});
    cut.raw(std::span<const std::uint8_t>(wholeBytes.data(), wholeBytes.size() / 2));

    struct Case {
        const char* name;
        LevelWriter pack;
        const char* message;  // the message with the detail, then the error's own text
    };
    std::vector<Case> cases;
    cases.push_back({"bad magic", LevelWriter(LevelWriter::NoHeader{}).raw(std::string_view("LVM")).end(),
                     "Invalid LVL file! (header 4C 56 4D in Bad at 3) Error: Invalid LVL file!"});
    // The length is read at offset 20, where the declared 400 bytes no longer fit in the cut file.
    cases.push_back({"cut in half", cut, "Invalid LVL file! (texture length 400 in Bad at 20) Error: Invalid LVL file!"});
    cases.push_back({"unknown code", LevelWriter().useLevel("L").code(99),
                     "Invalid LVL file! (command 99 in Bad at 8) Error: Invalid LVL file!"});
    cases.push_back({"cut inside a string", LevelWriter().code(1).u16(40).raw(std::string_view("Pok")),
                     "Error #2030: End of file was encountered. (in Bad at 4) EOFError: Error #2030: End of file "
                     "was encountered."});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assets::resetForTests();
        installHooks();
        engine->dispose();  // a fresh engine for every pack: the last one stopped at its error
        startEngine();
        trace.clear();
        writePack("Bad", c.pack);
        Assets::addAssetFileToPreloadQue("Bad");
        assets().preloadFiles([] {});
        runFrames(2);
        // The error stops the engine, which is why each case disposes of it and starts a new one.
        EXPECT_FALSE(engine->isStarted());

        const std::string box = fatalText();
        EXPECT_EQ(box.rfind(c.message, 0), 0u) << box;
        // Frames in the box are indented with spaces; any tab would show the log form leaking into
        // the box.
        EXPECT_EQ(box.find('\t'), std::string::npos) << box;
        std::istringstream lines(box);
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, c.message);
        while (std::getline(lines, line)) {
            EXPECT_EQ(line.rfind("    at ", 0), 0u) << line;
            EXPECT_GT(line.size(), 7u) << "a frame without a name";
            EXPECT_EQ(line.find("0x"), std::string::npos) << line;  // no raw addresses
        }
        // The log keeps the same message followed by tab-indented "at" frames.
        EXPECT_TRUE(logged(std::string("[ASSETS] ") + c.message + "\n\tat ")) << trace.text();
    }
}

// Without a started engine there is no context for the GPU buffers, so the first shape-buffer
// command fails the load with a reported error.
TEST_F(AssetsTest, ShapeBuffersWithoutAContextAreAnError) {
    writePack("Shapes", LevelWriter().useLevel("Nora").shapeBuffers({lvl::ShapeBuffer{}}).end());
    Assets::addAssetFileToPreloadQue("Shapes");
    assets().preloadFiles([] {});
    runFrames(2);
    ASSERT_EQ(runtime.reportedErrors().size(), 1u);
    EXPECT_NE(runtime.reportedErrors()[0].find("Engine context is missing"), std::string::npos);
}

}  // namespace
