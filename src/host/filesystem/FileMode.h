#pragma once
// How a FileStream opens its file.

#include <string_view>

namespace host::filesystem {

struct FileMode {
    // Reading only; the file must exist.
    static constexpr std::string_view READ = "read";
    // Writing only; the file is created or emptied.
    static constexpr std::string_view WRITE = "write";
    // Reading and writing; the file is created when missing and kept otherwise.
    static constexpr std::string_view UPDATE = "update";
    // Writing at the end; the file is created when missing.
    static constexpr std::string_view APPEND = "append";
};

}  // namespace host::filesystem
