// The desktop's platform services: the local cloud store's file (atomic replacement, merging,
// another process seeing the value after synchronize, a damaged file) and the local game
// service (sign-in on the runtime clock, achievements kept in the storage directory).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "host/headless/HeadlessRuntime.h"
#include "host/platform/LocalGameService.h"
#include "host/platform/LocalKeyValueStore.h"
#include "host/platform/StorageFile.h"
#include "host/platform/systemLog.h"
#include "support/TemporaryDirectory.h"

namespace {

using host::platform::LocalGameService;
using host::platform::LocalKeyValueStore;
using host::platform::StorageFile;

// Reads in binary mode, so NUL bytes and line endings come back unchanged; a file that cannot be
// opened yields an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sorted so that the comparison with an expected list does not depend on the order the directory
// is listed in.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own storage directory, a headless runtime made current so the services
// schedule their answers on its clock, and the system log lines collected in `log`.
class LocalServicesTest : public ::testing::Test {
protected:
    // The sink is installed while previous_ is built, and log is declared earlier, so log already
    // exists when the sink can first be called. setSystemLogSink hands back the sink it replaced,
    // which the destructor puts back.
    LocalServicesTest() : previous_(host::platform::setSystemLogSink([this](const std::string& l) { log.push_back(l); })) {
        host::Runtime::setCurrent(&rt);
    }
    // Runs before the members are destroyed, so no code keeps rt as the current runtime after it
    // is gone.
    ~LocalServicesTest() override {
        host::Runtime::setCurrent(nullptr);
        host::platform::setSystemLogSink(std::move(previous_));
    }

    km2test::TemporaryDirectory storage;
    host::headless::HeadlessRuntime rt;
    std::vector<std::string> log;

private:
    host::platform::SystemLogSink previous_;
};

// The store's directory does not exist beforehand. setString changes only memory, and synchronize
// creates the directory and writes the file.
TEST_F(LocalServicesTest, CloudValuesReachTheFileOnlyBySynchronize) {
    const std::string dir = storage.file("nested/kelpmoor2");  // created on the first write
    LocalKeyValueStore store(dir);
    EXPECT_TRUE(store.stringForKey("k2save.bin").isNull());
    store.setString("k2save.bin", "AQAAAAIAAAA=");
    EXPECT_EQ(store.stringForKey("k2save.bin"), "AQAAAAIAAAA=");
    EXPECT_FALSE(std::filesystem::exists(store.path()));
    ASSERT_TRUE(store.synchronize());
    // The atomic write goes through another file first, so only its final name may remain.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"cloud-store.txt"})) << "no temporary file left behind";
    struct stat st {};
    ASSERT_EQ(::stat(store.path().c_str(), &st), 0);
    // The 0777 mask keeps only the permission bits: owner read and write on the file, and owner
    // only on the directory.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Another process of the game sees the value once it was synchronised.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child opens a fresh store that can only know the value from the file. _exit ends it
    // without running the test framework's exit handlers a second time.
    if (child == 0) {
        LocalKeyValueStore other(dir);
        ::_exit(other.stringForKey("k2save.bin") == "AQAAAAIAAAA=" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED rules out a crash in the child being read as a result.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Both stores use one file. A key changed locally since the last synchronize keeps the local
// value, and every other key takes the file's value. Trace: a writes {shared: from a, only a: 1};
// b then writes {shared: from b, only a: 1, only b: 2}.
TEST_F(LocalServicesTest, SynchronizeMergesWithWhatOthersWrote) {
    LocalKeyValueStore a(storage.path());
    LocalKeyValueStore b(storage.path());
    a.setString("shared", "from a");
    a.setString("only a", "1");
    b.setString("only b", "2");
    ASSERT_TRUE(a.synchronize());
    b.setString("shared", "from b");  // b's own change wins over the file for b's keys
    ASSERT_TRUE(b.synchronize());
    EXPECT_EQ(b.stringForKey("only a"), "1");
    EXPECT_EQ(b.stringForKey("shared"), "from b");
    // a has not read the file since b wrote, so it does not have b's key yet.
    EXPECT_EQ(a.stringForKey("only b"), nullptr);
    ASSERT_TRUE(a.synchronize());  // nothing changed locally: a takes the file's values
    EXPECT_EQ(a.stringForKey("only b"), "2");
    EXPECT_EQ(a.stringForKey("shared"), "from b");
}

// The round trip covers newlines in a key and in a value, an empty key, and an embedded NUL. The
// NUL needs the length-3 constructor, because the plain literal would end at the NUL.
TEST_F(LocalServicesTest, StoreFileKeepsAnyTextExactly) {
    const std::map<std::string, std::string> entries = {
        {"k2save.bin", "AQAAAAIAAAA="}, {"line\nbreak", "two\nlines\n"}, {"", "empty key"}, {"zero", std::string("a\0b", 3)}};
    std::map<std::string, std::string> back;
    ASSERT_TRUE(LocalKeyValueStore::decode(LocalKeyValueStore::encode(entries), back));
    EXPECT_EQ(back, entries);
    // Each of these is rejected: empty text, a wrong first line, a record cut short, and a record
    // line with letters instead of numbers.
    for (const std::string bad : {"", "not a store\n", "kelpmoor2 key-value store 1\n5 2\nab", "kelpmoor2 key-value store 1\nx y\n"}) {
        EXPECT_FALSE(LocalKeyValueStore::decode(bad, back)) << bad;
    }
}

// A file that cannot be decoded gives an empty store. The first synchronize renames it to
// .damaged, writes a new file, and reports the damage through the system log.
TEST_F(LocalServicesTest, DamagedStoreFileIsSetAsideNotOverwritten) {
    {
        std::ofstream out(storage.file("cloud-store.txt"));
        out << "garbage";
    }
    LocalKeyValueStore store(storage.path());
    EXPECT_TRUE(store.stringForKey("k2save.bin").isNull());
    store.setString("k2save.bin", "AQAAAAIAAAA=");
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(readAll(storage.file("cloud-store.txt.damaged")), "garbage");
    EXPECT_EQ(LocalKeyValueStore(storage.path()).stringForKey("k2save.bin"), "AQAAAAIAAAA=");
    EXPECT_FALSE(log.empty());
}

// A regular file stands where a parent directory is needed, so the write fails. The value stays in
// memory, and the next synchronize, after the blocker is gone, writes it.
TEST_F(LocalServicesTest, FailedSynchronizeKeepsTheChangeForTheNextOne) {
    const std::string blocker = storage.file("blocker");
    // The temporary stream writes and closes the file at the end of this statement.
    std::ofstream(blocker) << "a file where the directory should be";
    LocalKeyValueStore store(blocker + "/kelpmoor2");
    store.setString("k2save.bin", "AQAAAAIAAAA=");
    EXPECT_FALSE(store.synchronize());
    EXPECT_EQ(store.stringForKey("k2save.bin"), "AQAAAAIAAAA=");
    std::filesystem::remove(blocker);
    EXPECT_TRUE(store.synchronize());
    EXPECT_EQ(LocalKeyValueStore(blocker + "/kelpmoor2").stringForKey("k2save.bin"), "AQAAAAIAAAA=");
}

TEST_F(LocalServicesTest, AtomicWriteReplacesWholeOrLeavesTheOldFile) {
    const std::string path = storage.file("file.txt");
    std::string error;
    ASSERT_TRUE(StorageFile::writeAtomically(path, "old", error)) << error;
    ASSERT_TRUE(StorageFile::writeAtomically(path, "new contents", error)) << error;
    EXPECT_EQ(readAll(path), "new contents");
    // Writing below a regular file fails, the error names the path's file, and no temporary file
    // is left in the directory.
    EXPECT_FALSE(StorageFile::writeAtomically(path + "/below a file", "x", error));
    EXPECT_NE(error.find("file.txt"), std::string::npos) << error;
    EXPECT_EQ(filesIn(storage.path()), (std::vector<std::string>{"file.txt"}));
    std::string contents;
    EXPECT_EQ(StorageFile::read(storage.file("missing"), contents, error), StorageFile::Read::Missing);
}

TEST_F(LocalServicesTest, LocalUserSignsInLaterOnTheRuntimeClock) {
    // The second argument is the sign-in delay on the runtime clock: after 249 the handler has not
    // run, and at 250 it runs once, with no view and no error.
    LocalGameService service(storage.path(), 250.0, "gnome");
    auto player = service.localPlayer();
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->isAuthenticated());
    EXPECT_EQ(player->alias(), "gnome");
    int answers = 0;
    player->setAuthenticateHandler([&](lang::Ref<host::platform::ViewController> view,
                                       std::optional<host::platform::ServiceError> error) {
        ++answers;
        EXPECT_FALSE(view);
        EXPECT_FALSE(error);
    });
    rt.advance(249);
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(player->isAuthenticated());
    rt.advance(1);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(player->isAuthenticated());
    // With no alias given, a non-empty default is used.
    EXPECT_FALSE(LocalGameService(storage.path()).localPlayer()->alias().empty()) << "the login name by default";
}

TEST_F(LocalServicesTest, AchievementsAreKeptInTheStorageDirectory) {
    // Each report is answered only after the delay of 10. A lower percentage does not replace a
    // higher one. An identifier containing a newline is refused with an error, and nothing is
    // written for it.
    LocalGameService service(storage.path(), 10.0, "gnome");
    std::vector<std::string> outcomes;
    auto done = [&](std::optional<host::platform::ServiceError> e) {
        outcomes.push_back(e ? e->localizedDescription : "ok");
    };
    service.reportAchievements({{"Poklop", 100.0, false}, {"Les", 50.0, true}}, done);
    service.reportAchievements({{"Les", 25.0, false}}, done);  // lower: the higher one stays
    service.reportAchievements({{"bad\nid", 100.0, false}}, done);
    EXPECT_TRUE(outcomes.empty()) << "answers come later";
    rt.advance(10);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"ok", "ok", "The achievement is not valid."}));
    // One line per achievement, the percentage then a tab then the identifier, in the order they
    // were first reported.
    EXPECT_EQ(readAll(service.achievementsPath()), "100\tPoklop\n50\tLes\n");

    // A damaged line is skipped; the rest loads in a later run.
    std::ofstream(service.achievementsPath(), std::ios::app) << "not a line\n";
    // A new service reads the file again. The appended line cannot be parsed and is skipped, so
    // the two valid entries remain.
    std::optional<std::vector<host::platform::Achievement>> loaded;
    LocalGameService(storage.path(), 10.0).loadAchievements(
        [&](std::optional<std::vector<host::platform::Achievement>> list, std::optional<host::platform::ServiceError>) {
            loaded = std::move(list);
        });
    rt.advance(10);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 2u);
    EXPECT_EQ((*loaded)[1].identifier, "Les");
    EXPECT_EQ((*loaded)[1].percentComplete, 50.0);
}

}  // namespace
