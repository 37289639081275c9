#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/file_open.h"

namespace peekar {
namespace {

// A hidden name beside the target that no other file has; the target's own
// name is kept short enough that the whole stays a valid name.
UniqueFd CreateTemporary(int folder, const std::string& leaf, std::string* name) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string stem = "." + leaf.substr(0, 200) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%012llx.tmp",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        *name = stem + suffix;
        const int fd = ::openat(folder, name->c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return UniqueFd(fd);
        if (errno != EEXIST && errno != EINTR) return {};
    }
    errno = EEXIST;
    return {};
}

bool WriteAll(int fd, ByteSpan bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::initializer_list<ByteSpan> parts) {
    std::string leaf;
    const UniqueFd folder = OpenParentFolder(path, &leaf);
    if (!folder) return false;

    struct stat old {};
    const bool replacing = ::fstatat(folder.get(), leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return false;
    }

    std::string temporary;
    UniqueFd out = CreateTemporary(folder.get(), leaf, &temporary);
    if (!out) return false;

    bool ok = true;
    for (const ByteSpan part : parts) {
        if (!WriteAll(out.get(), part)) {
            ok = false;
            break;
        }
    }
    if (ok && replacing && S_ISREG(old.st_mode)) {
        ok = ::fchmod(out.get(), old.st_mode & 07777) == 0 && ::fdatasync(out.get()) == 0;
    }
    // close reports errors of delayed writes on some file systems.
    if (::close(out.release()) != 0) ok = false;
    if (ok && ::renameat(folder.get(), temporary.c_str(), folder.get(), leaf.c_str()) == 0) return true;

    const int error = errno;
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    errno = error;
    return false;
}

}  // namespace peekar
