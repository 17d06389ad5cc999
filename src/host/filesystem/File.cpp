/*
 * Holds a lexically folded path, plus process-wide overrides for the application and storage
 * directories. The static accessors build a File from an override when one is set, otherwise from
 * the working directory or an environment-derived storage path. The storage directory is made on
 * every request.
 */
#include "host/filesystem/File.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <system_error>

#include "lang/Error.h"

namespace host::filesystem {

namespace {

std::optional<std::filesystem::path>& appDirOverride() {
    static std::optional<std::filesystem::path> p;
    return p;
}

std::optional<std::filesystem::path>& storageDirOverride() {
    static std::optional<std::filesystem::path> p;
    return p;
}

std::filesystem::path defaultStorageDir() {
    // XDG_DATA_HOME counts only when it is absolute; an empty or unset HOME falls through to the
    // system temp directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "kelpmoor2";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "kelpmoor2";
    return std::filesystem::temp_directory_path() / "kelpmoor2";
}

// Creates the directory and its parents; the directory itself gets mode 0700.
void ensurePrivateDirectory(const std::filesystem::path& dir) {
    std::error_code ec;
    // Errors making the parents are ignored; such a failure surfaces as the mkdir below failing.
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    // An existing directory is accepted as it is; its mode is not changed to 0700.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw lang::IOError("Error #3001: File or directory access denied.", 3001);
}

}  // namespace

// Folding here means every File, resolvePath results included, holds a path such as "a/c" for
// "a/./b/../c".
File::File(std::filesystem::path path) : path_(std::move(path).lexically_normal()) {}

lang::Ref<File> File::applicationDirectory() {
    if (appDirOverride()) return lang::make<File>(*appDirOverride());
    return lang::make<File>(std::filesystem::current_path());
}

lang::Ref<File> File::applicationStorageDirectory() {
    const std::filesystem::path dir = storageDirOverride() ? *storageDirOverride() : defaultStorageDir();
    ensurePrivateDirectory(dir);
    return lang::make<File>(dir);
}

void File::setApplicationDirectory(std::filesystem::path path) {
    // Made absolute against the working directory at the time of the call, so a later change of
    // directory does not move it.
    appDirOverride() = std::filesystem::absolute(path);
}

void File::setApplicationStorageDirectory(std::filesystem::path path) {
    storageDirOverride() = std::filesystem::absolute(path);
}

void File::resetForTests() {
    appDirOverride().reset();
    storageDirOverride().reset();
}

lang::Ref<File> File::resolvePath(std::string_view relative) const {
    return lang::make<File>(path_ / std::filesystem::path(relative));
}

bool File::isInside(const File& directory) const {
    const std::filesystem::path rel = path_.lexically_relative(directory.path_);
    // lexically_relative gives an empty path when the two cannot be related, such as one relative
    // and one absolute path; the same path gives ".".
    if (rel.empty()) return false;
    const auto first = rel.begin();
    // "/data/../etc" was folded to "/etc", so against "/data" this gives "../etc", whose leading
    // ".." means outside.
    return first == rel.end() || *first != "..";
}

double File::size() const {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) return 0;
    const auto n = std::filesystem::file_size(path_, ec);
    return ec ? 0 : static_cast<double>(n);
}

}  // namespace host::filesystem
