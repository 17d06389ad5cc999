// The fuzz seeds cut from level packs: every pack of the build's level set gives each kind of seed
// as many times as the pack holds it, and a pack that the level file's command table cannot
// follow stops the cut, the corpus tool and the smoke runs, naming the file, the offset and the
// code.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "levelgen/Generator.h"
#include "lvl/LevelWriter.h"
#include "support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using km2fuzz::Input;
using lvl::LevelWriter;

// What `command` prints (standard output and error together) and its exit status.
struct Ran {
    std::string output;
    int status = -1;
};
Ran run(const std::string& command) {
    Ran r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> chunk{};
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) r.output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(SeedCorpus, EveryPackOfTheLevelSetGivesEverySeedItHolds) {
    // What each pack holds, from the generator that wrote the level set: "rgba/L_A" the level's
    // picture texture (an image file), "L_A" its timeline definitions and sounds (LevelBuilder.h).
    const std::vector<levelgen::LevelPacks> levels = levelgen::buildAll(KM2_LEVEL_DESCRIPTIONS, 2);
    const fs::path data = fs::path(KM2_LEVELSET_DIR) / "Data";
    std::size_t packs = 0, content = 0, sounds = 0, timelines = 0;
    std::size_t packsWithContent = 0, packsWithSounds = 0, packsWithTimelines = 0;
    for (const levelgen::LevelPacks& level : levels) {
        for (const auto& entry : level.packs) {
            const std::string& pack = entry.first;
            SCOPED_TRACE(pack);
            const fs::path file = data / (pack + ".lvl");
            ASSERT_TRUE(fs::is_regular_file(file));
            const km2fuzz::PackSeeds cut = km2fuzz::cutPack(km2fuzz::readFile(file), file.string());
            const bool picturePack = pack == "rgba/" + level.level + "_A";
            const bool dataPack = pack == level.level + "_A";
            EXPECT_EQ(cut.content.size(), picturePack ? 1u : 0u);
            EXPECT_EQ(cut.sounds.size(), dataPack ? level.sounds : 0u);
            EXPECT_EQ(cut.timelines.size(), dataPack ? level.timelines : 0u);
            for (const Input& image : cut.content) {
                ASSERT_GT(image.size(), 8u);
                EXPECT_EQ(std::string(image.begin() + 1, image.begin() + 4), "PNG");
            }
            ++packs;
            content += cut.content.size();
            sounds += cut.sounds.size();
            timelines += cut.timelines.size();
            packsWithContent += !cut.content.empty();
            packsWithSounds += !cut.sounds.empty();
            packsWithTimelines += !cut.timelines.empty();
        }
    }
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data)) files += entry.path().extension() == ".lvl";
    EXPECT_EQ(packs, files);
    EXPECT_EQ(packsWithContent, levels.size());
    EXPECT_GT(packsWithSounds, 0u);
    EXPECT_GT(packsWithTimelines, 0u);
    EXPECT_GT(sounds, 0u);
    EXPECT_GT(timelines, 0u);
    // The targets get them all, but for repeats and beyond the limit.
    EXPECT_EQ(km2fuzz::seeds("content", data, 100000).size(), content);
    EXPECT_GT(km2fuzz::seeds("mp3", data, 100000).size(), 0u);
    EXPECT_GT(km2fuzz::seeds("timeline", data, 100000).size(), 0u);
}

TEST(SeedCorpus, APackWithAnUnknownCodeFailsNamingFileOffsetAndCode) {
    km2test::TemporaryDirectory dir;
    const fs::path data = fs::path(dir.path()) / "Data";
    const std::vector<std::uint8_t> sound = {0xFF, 0xFB, 0x90, 0x00, 1, 2, 3};
    LevelWriter().useLevel("Good").defineSound("A", 1, sound).end().save(data / "Good.lvl");
    // A code that no table holds, with a sound after it that the cut would have lost.
    LevelWriter bad;
    bad.useLevel("Bad").defineSound("A", 1, sound);
    const std::size_t offset = bad.size();
    bad.code(99).defineSound("B", 2, sound).end().save(data / "rgba" / "Bad.lvl");
    const std::string message =
        (data / "rgba" / "Bad.lvl").string() + ": unknown command 99 at offset " + std::to_string(offset);

    for (const char* target : {"levelfile", "content", "mp3", "timeline"}) {
        SCOPED_TRACE(target);
        try {
            km2fuzz::seeds(target, data);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
    EXPECT_FALSE(km2fuzz::seeds("save", data).empty());  // the seeds made here need no pack

    // The corpus tool (scripts/fuzz) and the smoke runs (FuzzSmoke.*) stop with status 1 and say why.
    const std::string corpus = std::string(KM2_FUZZ_CORPUS) + " " + data.string() + " " + dir.file("corpus");
    const std::string smoke = std::string(KM2_FUZZSMOKE_MP3) + " " + data.string();
    for (const std::string& command : {corpus, smoke}) {
        SCOPED_TRACE(command);
        const Ran r = run(command);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
    }
}

}  // namespace
