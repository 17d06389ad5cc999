/*
 * Installs a temporary directory and its storage sub-directory into host::filesystem::File on
 * construction; the destructor resets those file statics.
 */
#include "support/AppDirectories.h"

#include "host/filesystem/File.h"

namespace km2test {

AppDirectories::AppDirectories() { install(); }

void AppDirectories::install() const {
    host::filesystem::File::setApplicationDirectory(path());
    host::filesystem::File::setApplicationStorageDirectory(path() / "storage");
}

AppDirectories::~AppDirectories() { host::filesystem::File::resetForTests(); }

}  // namespace km2test
