// The save file and its cloud copy: byte layouts, round trips across a restart of the game, and
// every fault injected (damaged files, hostile cloud texts, a crash before the rename, a full disk,
// a storage directory that cannot be made).

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "States.h"
#include "gui/Menu.h"
#include "host/filesystem/File.h"
#include "host/platform/StorageFile.h"
#include "lang/Error.h"
#include "support/ExtensionFixture.h"
#include "support/TemporaryDirectory.h"

namespace {

using game::States;
using gui::Menu;
namespace fs = std::filesystem;

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

class MenuSaves : public km2test::ExtensionFixture {
protected:
    fs::path storage() const { return host::filesystem::File::applicationStorageDirectory()->path(); }
    fs::path saveFile() const { return storage() / "k2save.bin"; }
    std::string fileBytes() const {
        std::ifstream in(saveFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writeFile(const std::string& content) const {
        std::ofstream(saveFile(), std::ios::binary | std::ios::trunc) << content;
    }
    std::string cloudValue() const {
        auto it = cloud->values.find("k2save.bin");
        return it == cloud->values.end() ? std::string("(none)") : it->second;
    }
    // The game starts: the menu is built and reads the saves.
    void start() {
        menu = lang::make<Menu>();
        menu->initSaves();
    }
    // The level of `slot` is entered, as the global state reports it.
    void reach(std::int32_t slot) {
        States::resumeLevel = slot;
        menu->enableSlot(slot, true);
    }
    int tracedCount(const std::string& prefix) const {
        int n = 0;
        for (const auto& line : traced.lines()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    bool tracedLine(const std::string& text) const {
        for (const auto& line : traced.lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<fs::path> leftovers() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(storage()))
            if (e.path().filename() != "k2save.bin") out.push_back(e.path());
        return out;
    }

    lang::Ref<Menu> menu;
};

TEST_F(MenuSaves, AFirstStartWritesNoProgressAndNothingToTheCloud) {
    start();
    EXPECT_EQ(fileBytes(), bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(States::maxLevel, -1);
    EXPECT_EQ(States::resumeLevel, 0);
    EXPECT_EQ(cloudValue(), "(none)");
    EXPECT_EQ(tracedCount("SAVING"), 0);
}

TEST_F(MenuSaves, ProgressSurvivesARestartInBothLayouts) {
    start();
    reach(3);
    reach(5);
    States::resumeLevel = 3;
    menu->enableSlot(3, true);  // back to an earlier level: saved, the highest stays
    // The file: both numbers big endian; the cloud: the same numbers little endian, in Base64.
    EXPECT_EQ(fileBytes(), bytes({0, 0, 0, 5, 0, 0, 0, 3}));
    EXPECT_EQ(cloudValue(), "BQAAAAMAAAA=");
    EXPECT_EQ(Menu::cloudText(5, 3), "BQAAAAMAAAA=");
    EXPECT_EQ(Menu::cloudMaxLevel("BQAAAAMAAAA="), 5);
    EXPECT_GE(cloud->synchronizations, 1);

    restartProcess();
    EXPECT_EQ(States::maxLevel, -1);
    start();
    EXPECT_EQ(States::maxLevel, 5);
    EXPECT_EQ(States::resumeLevel, 3);
    // Start-up saves the same values once more, to both.
    EXPECT_EQ(tracedCount("SAVING 5 3"), 1);
    EXPECT_EQ(fileBytes(), bytes({0, 0, 0, 5, 0, 0, 0, 3}));
    EXPECT_EQ(cloudValue(), "BQAAAAMAAAA=");
}

TEST_F(MenuSaves, StoredNumbersAreClampedBeforeTheyBoundAnything) {
    struct Case {
        const char* what;
        std::string file;
        std::int32_t max, resume;
        std::string after;  // file after start-up
    };
    const std::vector<Case> cases = {
        {"the finished game", bytes({0, 0, 0, 12, 0, 0, 0, 11}), 11, 11, bytes({0, 0, 0, 11, 0, 0, 0, 11})},
        {"huge", bytes({0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}), 11, 12, bytes({0, 0, 0, 11, 0, 0, 0, 12})},
        {"negative", bytes({0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFD}), -1, 0, bytes({0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFD})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restartProcess();
        cloud->values.clear();
        writeFile(c.file);
        start();
        EXPECT_EQ(States::maxLevel, c.max);
        EXPECT_EQ(States::resumeLevel, c.resume);
        EXPECT_LE(tracedCount("enableSlot: "), 12);
        EXPECT_EQ(fileBytes(), c.after);
    }
}

TEST_F(MenuSaves, SaveFilesOfOtherLengthsKeepTheProgressTheyHold) {
    // The first number is the highest slot, the second the slot to resume; a file without the
    // second resumes where a new game does. Start-up writes a proper 8-byte file.
    struct Case {
        const char* what;
        std::string file;
        std::int32_t max, resume;
        std::string after;  // file after start-up
    };
    const std::vector<Case> cases = {
        {"cut after the first number", bytes({0, 0, 0, 2}), 2, 0, bytes({0, 0, 0, 2, 0, 0, 0, 0})},
        {"cut in the second number", bytes({0, 0, 0, 7, 0, 0}), 7, 0, bytes({0, 0, 0, 7, 0, 0, 0, 0})},
        {"one byte short", bytes({0, 0, 0, 4, 0, 0, 0}), 4, 0, bytes({0, 0, 0, 4, 0, 0, 0, 0})},
        {"the finished game, cut", bytes({0, 0, 0, 12}), 11, 0, bytes({0, 0, 0, 11, 0, 0, 0, 0})},
        {"no progress, cut", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0}), -1, 0, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0})},
        {"extra bytes", bytes({0, 0, 0, 5, 0, 0, 0, 3, 0xDE, 0xAD, 0xBE, 0xEF}), 5, 3, bytes({0, 0, 0, 5, 0, 0, 0, 3})},
        {"garbage", std::string(300, '\x5A'), 11, 12, bytes({0, 0, 0, 11, 0, 0, 0, 12})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restartProcess();
        cloud->values.clear();
        writeFile(c.file);
        start();
        EXPECT_EQ(States::maxLevel, c.max);
        EXPECT_EQ(States::resumeLevel, c.resume);
        EXPECT_EQ(fileBytes(), c.after);
        if (c.max < 0) {
            // Nothing to save: the file stays as it was until there is progress.
            reach(1);
            EXPECT_EQ(fileBytes(), bytes({0, 0, 0, 1, 0, 0, 0, 1}));
        }
    }
}

TEST_F(MenuSaves, ASaveFileWithoutAWholeNumberIsNoProgressAndKeptUntilThereIsProgress) {
    for (const std::string& file : {std::string(), bytes({0}), bytes({0, 0, 7})}) {
        SCOPED_TRACE(file.size());
        restartProcess();
        cloud->values.clear();
        writeFile(file);
        start();
        EXPECT_EQ(States::maxLevel, -1);
        EXPECT_EQ(States::resumeLevel, 0);
        EXPECT_TRUE(tracedLine("holds " + std::to_string(file.size()) + " bytes, less than 4"));
        EXPECT_EQ(fileBytes(), file);  // not overwritten by the start
        reach(2);
        EXPECT_EQ(fileBytes(), bytes({0, 0, 0, 2, 0, 0, 0, 2}));
    }
}

TEST_F(MenuSaves, AnUnreadableSaveFileDoesNotStopTheStart) {
    fs::create_directories(saveFile());  // exists, cannot be read as a file
    start();
    EXPECT_EQ(States::maxLevel, -1);
    EXPECT_TRUE(tracedLine("[SAVE] The save file cannot be read: "));
    // Progress is still kept in memory and in the cloud; the failing write is traced.
    reach(4);
    EXPECT_EQ(States::maxLevel, 4);
    EXPECT_TRUE(tracedLine("[SAVE] The save file was not written, the previous one is kept: "));
    EXPECT_EQ(Menu::cloudMaxLevel(cloudValue()), 4);
    EXPECT_TRUE(fs::is_directory(saveFile()));
}

TEST_F(MenuSaves, AStorageDirectoryThatCannotBeMadeIsTracedAndTheGameGoesOn) {
    km2test::TemporaryDirectory dir;
    std::ofstream(dir.file("blocker")) << "a file where a directory should be";
    host::filesystem::File::setApplicationStorageDirectory(fs::path(dir.path()) / "blocker" / "storage");
    cloud->values["k2save.bin"] = Menu::cloudText(3, 1);
    ASSERT_NO_THROW(start());
    EXPECT_TRUE(tracedLine("[SAVE] No storage directory for the save file: "));
    EXPECT_EQ(States::maxLevel, 3);  // the cloud's progress still counts
    ASSERT_NO_THROW(reach(6));
    EXPECT_EQ(Menu::cloudMaxLevel(cloudValue()), 6);
}

TEST_F(MenuSaves, ACrashBetweenWritingAndRenamingKeepsTheOldSave) {
    start();
    reach(4);
    ASSERT_EQ(fileBytes(), bytes({0, 0, 0, 4, 0, 0, 0, 4}));
    std::string temporary;
    host::platform::StorageFile::beforeReplaceForTests = [&](const std::string& path) {
        temporary = path;
        throw lang::Error("crash");
    };
    reach(5);
    // The new save was complete in its temporary file; the old one was never touched.
    ASSERT_FALSE(temporary.empty());
    std::ifstream in(temporary, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes({0, 0, 0, 5, 0, 0, 0, 5}));
    EXPECT_EQ(fileBytes(), bytes({0, 0, 0, 4, 0, 0, 0, 4}));
    EXPECT_TRUE(tracedLine("[SAVE] The save file was not written, the previous one is kept: crash"));

    // The next start reads the old save and clears the leftover.
    restartProcess();
    cloud->values.clear();
    std::ofstream(storage() / "k2save.bin.notours") << "kept";  // not a leftover of ours
    start();
    EXPECT_EQ(States::maxLevel, 4);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(leftovers(), std::vector<fs::path>{storage() / "k2save.bin.notours"});
}

TEST_F(MenuSaves, AFullDiskKeepsTheOldSave) {
    start();
    reach(2);
    // Files may grow to 4 bytes: the 8-byte save fails half-way, as on a full disk.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    reach(3);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(fileBytes(), bytes({0, 0, 0, 2, 0, 0, 0, 2}));
    EXPECT_TRUE(tracedLine("[SAVE] The save file was not written, the previous one is kept: cannot write"));
    EXPECT_TRUE(leftovers().empty());
    reach(3);
    EXPECT_EQ(fileBytes(), bytes({0, 0, 0, 3, 0, 0, 0, 3}));
}

TEST_F(MenuSaves, OnlyStrictShortBase64OfEightBytesIsTakenFromTheCloud) {
    const std::vector<std::string> hostile = {
        "not base64!!",
        "BQAAAA==",                     // 4 bytes
        "BQAAAAMAAAA=BQAAAAMAAAA=",     // 16 bytes
        std::string(1 << 20, 'A'),      // long
        "BQAAAAMAAAB=",                 // the unused bits are set
        "BQAAAAMAAA==",                 // 7 bytes in 12 characters
        "BQAAAAMAAAA",                  // no pad
        "BQAA AMAAAA=",
        std::string("BQAAAAMA\0AA=", 12),
    };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_THROW(Menu::cloudMaxLevel(text), lang::Error);
        restartProcess();
        writeFile(bytes({0, 0, 0, 1, 0, 0, 0, 1}));
        cloud->values["k2save.bin"] = text;
        start();
        EXPECT_TRUE(tracedLine("Failed to read from cloud!"));
        EXPECT_EQ(States::maxLevel, 1);
        // The file's progress is written back over the hostile text.
        EXPECT_EQ(cloudValue(), "AQAAAAEAAAA=");
    }
    // Huge or negative numbers in a well-formed text are clamped.
    EXPECT_EQ(Menu::cloudMaxLevel(Menu::cloudText(0x7FFFFFFF, 0)), 12);
    EXPECT_EQ(Menu::cloudMaxLevel(Menu::cloudText(-2000000000, 0)), -1);
    restartProcess();
    fs::remove(saveFile());
    cloud->values["k2save.bin"] = Menu::cloudText(0x7FFFFFFF, 0x7FFFFFFF);
    start();
    EXPECT_EQ(States::maxLevel, 11);
    EXPECT_EQ(States::resumeLevel, 0);  // never taken from the cloud
    EXPECT_LE(tracedCount("enableSlot: "), 12);
}

TEST_F(MenuSaves, AStaleCloudCopyNeverLowersProgress) {
    struct Case {
        std::int32_t file, cloud, kept;
    };
    for (const Case& c : std::vector<Case>{{7, 2, 7}, {4, 9, 9}, {-1, 6, 6}, {5, -1, 5}}) {
        SCOPED_TRACE(std::to_string(c.file) + " / " + std::to_string(c.cloud));
        restartProcess();
        writeFile(Menu::saveFileBytes(c.file, 3));
        cloud->values["k2save.bin"] = Menu::cloudText(c.cloud, 0);
        start();
        EXPECT_TRUE(tracedLine("CLOUD SLOT LOADED: " + std::to_string(c.cloud)));
        EXPECT_EQ(States::maxLevel, c.kept);
        EXPECT_EQ(States::resumeLevel, 3);
        // The merged value is written back to both.
        EXPECT_EQ(fileBytes(), Menu::saveFileBytes(c.kept, 3));
        EXPECT_EQ(cloudValue(), Menu::cloudText(c.kept, 3));
    }
}

TEST_F(MenuSaves, SlotsOutsideTheTableChangeAndSaveNothing) {
    start();
    reach(1);
    const int saves = tracedCount("SAVING");
    for (std::int32_t slot : {12, -1, 1000000}) menu->enableSlot(slot, true);
    EXPECT_EQ(States::maxLevel, 1);
    EXPECT_EQ(tracedCount("SAVING"), saves);
    // A lower slot only saves when asked to.
    menu->enableSlot(0, false);
    EXPECT_EQ(tracedCount("SAVING"), saves);
    menu->enableSaveSlots(2000000000);  // bounded: eleven slots at most
    EXPECT_EQ(States::maxLevel, 11);
    EXPECT_EQ(tracedCount("SAVING"), saves + 1);
}

}  // namespace
