#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>
#include <random>

namespace peekar {
namespace {

// Links followed at the target before giving up, as the kernel's own limit.
constexpr int kMaxLinks = 40;

// Longest part of the target's name kept in the temporary name, so that the
// whole stays a valid name (255 bytes) with the dot and the suffix.
constexpr std::size_t kKeptNameBytes = 200;

// A hidden name beside the target that no other file has.
UniqueFd CreateTemporary(int folder, const std::string& leaf, std::string* name) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string stem = "." + leaf.substr(0, kKeptNameBytes) + ".";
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

bool WriteAllAt(int fd, std::uint64_t offset, ByteSpan bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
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

// Follows symbolic links standing at `leaf` in `folder` until what stands
// there is not a link, moving `folder` and `leaf` along. `exists` tells
// whether anything stands at the end (a link may point nowhere). A relative
// link target is read from the link's own folder, as the kernel reads it.
bool FollowLinks(UniqueFd& folder, std::string& leaf, struct stat* st, bool* exists) {
    for (int hops = 0;; ++hops) {
        if (::fstatat(folder.get(), leaf.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return false;
            *exists = false;
            return true;
        }
        if (!S_ISLNK(st->st_mode)) {
            *exists = true;
            return true;
        }
        if (hops == kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlinkat(folder.get(), leaf.c_str(), buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0 || static_cast<std::size_t>(n) == sizeof buffer) {
            errno = n == 0 ? ENOENT : ENAMETOOLONG;
            return false;
        }
        const std::string target(buffer, static_cast<std::size_t>(n));
        const std::size_t slash = target.rfind('/');
        std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") {
            errno = EISDIR;  // the link names a folder
            return false;
        }
        if (slash != std::string::npos) {
            const std::string dir = slash == 0 ? std::string("/") : target.substr(0, slash);
            const int base = target.front() == '/' ? AT_FDCWD : folder.get();
            const int fd = ::openat(base, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) return false;
            folder = UniqueFd(fd);
        }
        leaf = std::move(name);
    }
}

// Opens a character device or a FIFO standing at `leaf` for writing, as a
// shell redirection does, but without waiting for a FIFO's reader.
UniqueFd OpenStraight(int folder, const std::string& leaf) {
    int fd;
    do {
        fd = ::openat(folder, leaf.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {};
    UniqueFd out(fd);
    // Something else may have been put there since it was looked at.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        errno = EAGAIN;
        return {};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return {};
    return out;
}

}  // namespace

bool ReplacingFile::Open(const std::string& path) {
    Abandon();
    m_folder = OpenParentFolder(path, &m_leaf);
    if (!m_folder) return false;

    struct stat st {};
    bool exists = false;
    if (!FollowLinks(m_folder, m_leaf, &st, &exists)) {
        m_folder = UniqueFd();
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
            m_out = OpenStraight(m_folder.get(), m_leaf);
        } else {
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        }
        if (!m_out) m_folder = UniqueFd();
        return static_cast<bool>(m_out);
    }
    // The rename would succeed in a writable folder; the file's own
    // permission decides, as it would for a redirection.
    if (exists && ::faccessat(m_folder.get(), m_leaf.c_str(), W_OK, AT_EACCESS) != 0) {
        m_folder = UniqueFd();
        return false;
    }
    m_out = CreateTemporary(m_folder.get(), m_leaf, &m_temporary);
    if (!m_out) {
        m_folder = UniqueFd();
        return false;
    }
    m_replacing = true;
    m_existed = exists;
    m_oldMode = st.st_mode;
    m_oldOwner = st.st_uid;
    m_oldGroup = st.st_gid;
    return true;
}

bool ReplacingFile::Writable() const {
    if (m_error != 0 || !m_out) {
        errno = m_error != 0 ? m_error : EBADF;
        return false;
    }
    return true;
}

bool ReplacingFile::Write(ByteSpan bytes) {
    if (!Writable()) return false;
    if (!WriteAll(m_out.get(), bytes)) m_error = errno;
    return m_error == 0;
}

bool ReplacingFile::WriteAt(std::uint64_t offset, ByteSpan bytes) {
    if (!Writable()) return false;
    if (!m_replacing) {
        errno = ESPIPE;
        return false;
    }
    if (!WriteAllAt(m_out.get(), offset, bytes)) m_error = errno;
    return m_error == 0;
}

bool ReplacingFile::CopyFrom(int from, std::uint64_t offset, std::uint64_t length) {
    if (!Writable()) return false;
    std::uint64_t done = 0;
    // The kernel's copy, for as long as it takes the pair of files.
    if (m_replacing) {
        loff_t in = static_cast<loff_t>(offset);
        while (done < length) {
            const std::uint64_t chunk = std::min<std::uint64_t>(length - done, 1ull << 30);
            const ssize_t n = ::copy_file_range(from, &in, m_out.get(), nullptr, static_cast<std::size_t>(chunk), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && done == 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)) {
                break;  // not between these two: read and write below
            }
            if (n < 0) {
                m_error = errno;
                return false;
            }
            if (n == 0) {
                m_error = EIO;  // the source ended early
                errno = m_error;
                return false;
            }
            done += static_cast<std::uint64_t>(n);
        }
        if (done == length) return true;
    }
    constexpr std::size_t kBuffer = 1u << 20;
    const std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kBuffer]);
    if (!buffer) {
        m_error = ENOMEM;
        errno = m_error;
        return false;
    }
    while (done < length) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kBuffer));
        const ssize_t n = ::pread(from, buffer.get(), want, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_error = n == 0 ? EIO : errno;
            errno = m_error;
            return false;
        }
        if (!WriteAll(m_out.get(), ByteSpan(buffer.get(), static_cast<std::size_t>(n)))) {
            m_error = errno;
            return false;
        }
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool ReplacingFile::Commit() {
    if (!m_out) {
        errno = EBADF;
        return false;
    }
    bool ok = m_error == 0;
    int error = m_error;
    if (ok && m_replacing && m_existed) {
        // Keep who owns the file where the caller may say so; a caller who
        // may not becomes its owner, as with any editor's save.
        if (::fchown(m_out.get(), m_oldOwner, m_oldGroup) != 0) {
            (void)::fchown(m_out.get(), static_cast<uid_t>(-1), m_oldGroup);
        }
        ok = ::fchmod(m_out.get(), m_oldMode & 07777) == 0 && ::fdatasync(m_out.get()) == 0;
        if (!ok) error = errno;
    }
    // close reports errors of delayed writes on some file systems.
    if (::close(m_out.release()) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && m_replacing &&
        ::renameat(m_folder.get(), m_temporary.c_str(), m_folder.get(), m_leaf.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) m_temporary.clear();
    Abandon();
    if (!ok) errno = error;
    return ok;
}

void ReplacingFile::Abandon() {
    const int saved = errno;
    m_out = UniqueFd();
    if (m_replacing && !m_temporary.empty() && m_folder) ::unlinkat(m_folder.get(), m_temporary.c_str(), 0);
    m_folder = UniqueFd();
    m_temporary.clear();
    m_leaf.clear();
    m_replacing = false;
    m_existed = false;
    m_error = 0;
    errno = saved;
}

bool ReplaceFile(const std::string& path, std::initializer_list<ByteSpan> parts) {
    ReplacingFile file;
    if (!file.Open(path)) return false;
    for (const ByteSpan part : parts) {
        if (!file.Write(part)) break;
    }
    return file.Commit();
}

}  // namespace peekar
