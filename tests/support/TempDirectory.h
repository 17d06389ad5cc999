#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes. `useAsAppDirectories()` makes it the application directory (the data root:
// level files go to "Data/" below it) and its "storage" sub-directory the storage directory,
// until the object goes.

#include <filesystem>

namespace km2test {

class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    // path() / "Data": where packs go.
    std::filesystem::path dataDir() const { return path_ / "Data"; }
    void useAsAppDirectories();

private:
    std::filesystem::path path_;
    bool installed_ = false;
};

}  // namespace km2test
