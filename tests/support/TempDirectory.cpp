/*
 * Makes a unique directory with mkdtemp, which replaces the six X characters of the pattern in
 * place, and throws std::system_error with errno when that fails. The destructor resets File's
 * statics only if useAsAppDirectories ran, then removes the tree and ignores errors.
 */
#include "support/TempDirectory.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "host/filesystem/File.h"

namespace km2test {

TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "km2test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    if (installed_) host::filesystem::File::resetForTests();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDirectory::useAsAppDirectories() {
    host::filesystem::File::setApplicationDirectory(path_);
    host::filesystem::File::setApplicationStorageDirectory(path_ / "storage");
    installed_ = true;
}

}  // namespace km2test
