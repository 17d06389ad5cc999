/*
 * Wraps POSIX file calls for small storage files. read loads a whole file and tells a missing file
 * apart from other failures. makeDirectories creates a path recursively. writeAtomically writes a
 * unique temporary beside the target, flushes it, renames it over the target, then flushes the
 * directory. Errors come back as text built from errno, not as exceptions.
 */
#include "host/platform/StorageFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host::platform {

namespace {

std::string reason(const std::string& what, const std::string& path) {
    // This must run right after the failing call, before anything else can change errno.
    return what + " " + path + ": " + std::strerror(errno);
}

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // A bare name lives in the current directory, "/a" gives "/", and "a/b/c" gives "a/b".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string StorageFile::join(const std::string& directory, const std::string& name) {
    // An empty directory leaves the name relative to the current directory. A trailing slash is
    // not doubled, so "dir/" and "dir" both give "dir/name".
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

StorageFile::Read StorageFile::read(const std::string& path, std::string& contents, std::string& error) {
    contents.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file is Missing. Permission and other errors are Failed, so a caller does
        // not mistake an unreadable file for an absent one.
        if (errno == ENOENT) return Read::Missing;
        error = reason("cannot open", path);
        return Read::Failed;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so the read is retried.
            if (errno == EINTR) continue;
            error = reason("cannot read", path);
            ::close(fd);
            return Read::Failed;
        }
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return Read::Ok;
}

bool StorageFile::makeDirectories(const std::string& directory, std::string& error) {
    struct stat st {};
    if (::stat(directory.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        // Setting errno lets reason() describe a path that exists but is not a directory.
        errno = ENOTDIR;
        error = reason("cannot use the directory", directory);
        return false;
    }
    const std::string parent = parentOf(directory);
    // Parents are created first. Recursion stops at "." and "/", and the parent != directory test
    // ends it for a path that is its own parent.
    if (parent != directory && parent != "." && parent != "/" && !makeDirectories(parent, error)) return false;
    // EEXIST is accepted because another process may create the directory between the stat and the
    // mkdir.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        error = reason("cannot create the directory", directory);
        return false;
    }
    return true;
}

bool StorageFile::writeAtomically(const std::string& path, const std::string& contents, std::string& error) {
    const std::string directory = parentOf(path);
    if (!makeDirectories(directory, error)) return false;
    // mkostemp replaces the six X's in place with a unique suffix, so it needs a writable,
    // NUL-terminated buffer.
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = reason("cannot create a temporary file for", path);
        return false;
    }
    const std::string temporary(name.data());
    // From here on, every failure closes and removes the temporary, so no half-written file is
    // left beside the target.
    auto fail = [&](const char* what) {
        error = reason(what, temporary);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    };
    // The mode is set explicitly so the file ends up 0600, whatever mode the temporary was created
    // with.
    if (::fchmod(fd, 0600) != 0) return fail("cannot set the mode of");
    std::size_t written = 0;
    // write may accept fewer bytes than asked for; the loop continues from where it stopped.
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        written += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename. Otherwise a crash could leave the target
    // name on an incomplete file.
    if (::fsync(fd) != 0) return fail("cannot flush");
    // close can report a deferred write error, so its result is checked too.
    if (::close(fd) != 0) {
        error = reason("cannot close", temporary);
        ::unlink(temporary.c_str());
        return false;
    }
    if (beforeReplaceForTests) beforeReplaceForTests(temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = reason("cannot replace", path);
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that cannot be opened is not reported, because the file has already been
    // replaced by then.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace host::platform
