#pragma once
// Temporary application and storage directories, installed into host::filesystem::File while the
// object lives: a fresh temporary directory is the application directory (the data root; packs go
// to dataDir()) and its "storage" sub-directory the storage directory.

#include <filesystem>

#include "support/TemporaryDirectory.h"

namespace km2test {

class AppDirectories {
public:
    AppDirectories();
    ~AppDirectories();
    AppDirectories(const AppDirectories&) = delete;
    AppDirectories& operator=(const AppDirectories&) = delete;

    // Installs the two directories again (after a reset of the statics took them out).
    void install() const;

    std::filesystem::path path() const { return dir_.path(); }
    // path() / "Data".
    std::filesystem::path dataDir() const { return path() / "Data"; }

private:
    TemporaryDirectory dir_;
};

}  // namespace km2test
