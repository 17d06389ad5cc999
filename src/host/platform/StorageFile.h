#pragma once
// Small files in the storage directory, replaced atomically: the new contents go to a temporary
// file beside the target, are flushed to the disk and then renamed over it, so a reader (also
// another process) sees either the old file or the new one, never a part.

#include <functional>
#include <string>

namespace host::platform {

class StorageFile {
public:
    StorageFile() = delete;

    enum class Read { Ok, Missing, Failed };
    // Reads the whole file; `error` says why on Failed.
    static Read read(const std::string& path, std::string& contents, std::string& error);
    // Replaces the file with `contents` (mode 0600), creating the directory (mode 0700) when
    // needed. False with the reason in `error`; the old file is then untouched.
    static bool writeAtomically(const std::string& path, const std::string& contents, std::string& error);
    // Creates the directory and its missing parents (mode 0700); false with the reason.
    static bool makeDirectories(const std::string& directory, std::string& error);
    // directory + "/" + name.
    static std::string join(const std::string& directory, const std::string& name);

    // Tests: called with the temporary file's path once it is complete on the disk, just before
    // the rename. A hook that throws leaves things as a crash at that moment would: the old file
    // untouched and the temporary beside it.
    static inline std::function<void(const std::string& temporary)> beforeReplaceForTests;
};

}  // namespace host::platform
