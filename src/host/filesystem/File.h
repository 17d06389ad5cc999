#pragma once
// A file or directory path, as the runtime's File: the application directory (the data root that
// holds "Data/"), the storage directory, relative resolution, existence and size.
//
// The application directory is the working directory unless set (command line, tests). The
// storage directory is $XDG_DATA_HOME/kelpmoor2 ($HOME/.local/share/kelpmoor2 without it) unless
// set; it is created with mode 0700 the first time it is asked for.
//
// resolvePath joins lexically ("." and ".." segments are folded, no links are followed);
// `isInside` tells whether a path stays within a directory after that folding, which is how a
// name from data is kept from leaving the directory it belongs to.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "lang/Object.h"

namespace host::filesystem {

class File : public lang::Object {
public:
    explicit File(std::filesystem::path path);

    static lang::Ref<File> applicationDirectory();
    static lang::Ref<File> applicationStorageDirectory();
    static void setApplicationDirectory(std::filesystem::path path);
    // Not created until asked for.
    static void setApplicationStorageDirectory(std::filesystem::path path);
    // Back to the defaults.
    static void resetForTests();

    const std::filesystem::path& path() const noexcept { return path_; }
    std::string nativePath() const { return path_.string(); }

    // This path joined with `relative` (an absolute `relative` replaces it), folded lexically.
    lang::Ref<File> resolvePath(std::string_view relative) const;
    // True when this path, folded, is `directory` itself or lies below it.
    bool isInside(const File& directory) const;

    // Size in bytes of a regular file; 0 for anything else or when it does not exist.
    double size() const;

private:
    std::filesystem::path path_;
};

}  // namespace host::filesystem
