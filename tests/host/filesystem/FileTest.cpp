/*
 * Checks that resolvePath normalises '.' and '..' lexically against a base directory and that
 * isInside compares whole path components. It then checks that the application and storage
 * directories sit where the AppDirectories helper says, that the storage directory gets mode 0700,
 * and that size counts a file's bytes but gives zero for a directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "support/AppDirectories.h"
#include "host/filesystem/File.h"

namespace {

using host::filesystem::File;

TEST(File, ResolvesRelativePathsLexicallyAndTellsWhetherTheyStayInside) {
    const lang::Ref<File> data = lang::make<File>("/game/Data");
    struct Case {
        const char* relative;
        const char* path;
        bool inside;
    };
    // The last case shares the text prefix /game/Data yet is outside, so isInside must compare
    // whole components, not strings; an absolute argument replaces the base entirely.
    for (const Case c : {Case{"rgba/Poklop_A.lvl", "/game/Data/rgba/Poklop_A.lvl", true},
                         Case{"a/../b.lvl", "/game/Data/b.lvl", true},
                         Case{"../Data/x.lvl", "/game/Data/x.lvl", true},
                         Case{"../secret.lvl", "/game/secret.lvl", false},
                         Case{"../../etc/passwd", "/etc/passwd", false},
                         Case{"/etc/passwd", "/etc/passwd", false},
                         Case{"../Database/x", "/game/Database/x", false}}) {
        SCOPED_TRACE(c.relative);
        const lang::Ref<File> f = data->resolvePath(c.relative);
        EXPECT_EQ(f->nativePath(), c.path);
        EXPECT_EQ(f->isInside(*data), c.inside);
    }
    EXPECT_TRUE(data->isInside(*data));
}

TEST(File, ApplicationAndStorageDirectoriesExistenceAndSize) {
    km2test::AppDirectories dir;
    EXPECT_EQ(File::applicationDirectory()->path(), dir.path());

    // The storage directory is made on first use, private to the user.
    const lang::Ref<File> storage = File::applicationStorageDirectory();
    EXPECT_EQ(storage->path(), dir.path() / "storage");
    struct stat st {};
    ASSERT_EQ(::stat(storage->path().c_str(), &st), 0);
    // Only the permission bits are compared; the mask drops the file-type bits that stat also puts
    // in st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const lang::Ref<File> file = File::applicationDirectory()->resolvePath("five.bin");
    EXPECT_EQ(file->size(), 0);
    // The temporary stream is closed at the end of this statement, so the five bytes are on disk
    // before size is read.
    std::ofstream(file->path(), std::ios::binary) << "12345";
    EXPECT_EQ(file->size(), 5);
    EXPECT_EQ(storage->size(), 0);  // a directory has no size
}

}  // namespace
