// Damaged level files: bit flips, cuts and overwritten length fields of a valid pack. Each load
// ends in a clean completion or in one clear error, never in a sanitizer report or a hang.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/AssetsTestSupport.h"
#include "support/LevelSamples.h"

namespace {

using core::Assets;

class AssetsFuzzTest : public km2test::AssetsTest {
protected:
    AssetsFuzzTest() { startEngine(); }

    enum class Outcome { Loaded, Failed };

    // Loads `bytes` as a pack; returns how it ended and records unexpected errors.
    Outcome load(const std::vector<std::uint8_t>& bytes) {
        Assets::resetForTests();
        installHooks();
        heap = std::make_unique<engine::utils::memory::Memory>(8u << 20);
        Assets::sSoundCodec = &codec;
        runtime.clearReportedErrors();
        lvl::LevelWriter w(lvl::LevelWriter::NoHeader{});
        w.raw(bytes);
        writePack("Fuzz", w);
        Assets::addAssetFileToPreloadQue("Fuzz");
        bool done = false;
        assets().preloadFiles([&] { done = true; });
        for (int i = 0; i < 20 && !done && runtime.reportedErrors().empty(); ++i) runFrames(1);
        if (done) {
            EXPECT_TRUE(runtime.reportedErrors().empty()) << runtime.reportedErrors()[0];
            return Outcome::Loaded;
        }
        EXPECT_EQ(runtime.reportedErrors().size(), 1u) << "the load neither completed nor failed";
        if (runtime.reportedErrors().empty()) return Outcome::Failed;
        const std::string& report = runtime.reportedErrors()[0];
        const std::string first = report.substr(0, report.find('\n'));
        bool known = false;
        for (const char* allowed : {"Error: Invalid LVL file!", "Error: Invalid Timeline command",
                                    "Error: Invalid texture data definition command",
                                    "EOFError: Error #2030: End of file was encountered.", "MemoryError"})
            known = known || first == allowed;
        // Damaged ATF data is refused by the texture code with its own texts.
        for (const char* prefix : {"ArgumentError: Invalid ATF data", "Error: Invalid ATF format", "Error: ATF data: ",
                                   "ArgumentError: ATF texture of"})
            known = known || first.rfind(prefix, 0) == 0;
        EXPECT_TRUE(known) << first;
        EXPECT_FALSE(assets().fs);
        return Outcome::Failed;
    }

    km2test::FakeCodec codec{runtime};
};

TEST_F(AssetsFuzzTest, DamagedPacksGiveAClearErrorOrACleanLoad) {
    const std::vector<std::uint8_t> valid = km2test::mixedPack(3, 40).bytes();
    ASSERT_EQ(load(valid), Outcome::Loaded);

    std::mt19937 rng(16);
    std::uniform_int_distribution<std::size_t> offset(3, valid.size() - 1);
    int loaded = 0, failed = 0;
    auto count = [&](Outcome o) { (o == Outcome::Loaded ? loaded : failed) += 1; };

    // Single bit flips anywhere after the header.
    for (int i = 0; i < 150; ++i) {
        std::vector<std::uint8_t> b = valid;
        b[offset(rng)] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        count(load(b));
    }
    // Cut at many places.
    for (std::size_t cut = 0; cut < valid.size(); cut += 1 + valid.size() / 60) {
        std::vector<std::uint8_t> b(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut));
        count(load(b));
    }
    // Four bytes overwritten with values that make lengths, counts and ids huge, negative or zero.
    const std::uint32_t values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00010000u, 0u, 0x0000FFFFu};
    for (int i = 0; i < 120; ++i) {
        std::vector<std::uint8_t> b = valid;
        const std::size_t at = std::min(offset(rng), valid.size() - 4);
        std::memcpy(b.data() + at, &values[rng() % std::size(values)], 4);
        count(load(b));
    }
    // Both outcomes occur, so the mutations reach past the first command.
    EXPECT_GT(failed, 0);
    EXPECT_GT(loaded, 0);
}

}  // namespace
