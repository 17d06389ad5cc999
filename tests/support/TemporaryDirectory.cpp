/*
 * Creates a unique directory by handing mkdtemp a writable, NUL-terminated copy of the pattern,
 * and throws std::runtime_error on failure; the destructor removes the directory and its contents
 * and ignores any error.
 */
#include "support/TemporaryDirectory.h"

#include <stdexcept>
#include <stdlib.h>
#include <system_error>
#include <vector>

namespace km2test {

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "km2test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) throw std::runtime_error("cannot create a temporary directory");
    path_ = name.data();
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace km2test
