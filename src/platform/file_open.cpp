#include "platform/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace peekar {
namespace {

// Longest piece of a path handed to one open call; well below PATH_MAX so
// that a piece never fails for its length.
constexpr std::size_t kPieceBytes = PATH_MAX / 2;

int RetryOpenAt(int dir, const char* name, int flags) {
    int fd;
    do {
        fd = ::openat(dir, name, flags | O_CLOEXEC | O_NOCTTY, 0);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens `path` with `flags` relative to AT_FDCWD. Paths that are too long
// for one call are walked folder by folder: the longest run of whole
// components that fits in a piece is opened as a folder (O_PATH), and the
// rest is opened relative to it, until the last piece is opened with
// `flags` itself. The path means exactly what it would mean to open(2).
UniqueFd OpenLong(std::string_view path, int flags) {
    if (path.size() < kPieceBytes) return UniqueFd(RetryOpenAt(AT_FDCWD, std::string(path).c_str(), flags));
    UniqueFd dir;
    int at = AT_FDCWD;
    std::size_t pos = 0;
    if (path.front() == '/') {
        dir = UniqueFd(RetryOpenAt(AT_FDCWD, "/", O_PATH | O_DIRECTORY));
        if (!dir) return {};
        at = dir.get();
        while (pos < path.size() && path[pos] == '/') ++pos;
    }
    while (path.size() - pos >= kPieceBytes) {
        // The last '/' inside the piece ends the run of whole components.
        const std::size_t cut = path.rfind('/', pos + kPieceBytes - 1);
        if (cut == std::string_view::npos || cut <= pos) {
            errno = ENAMETOOLONG;  // one component longer than a piece
            return {};
        }
        const std::string piece(path.substr(pos, cut - pos));
        UniqueFd next(RetryOpenAt(at, piece.c_str(), O_PATH | O_DIRECTORY));
        if (!next) return {};
        dir = std::move(next);
        at = dir.get();
        pos = cut;
        while (pos < path.size() && path[pos] == '/') ++pos;
    }
    const std::string last = pos < path.size() ? std::string(path.substr(pos)) : std::string(".");
    return UniqueFd(RetryOpenAt(at, last.c_str(), flags));
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (m_fd >= 0) ::close(m_fd);
}

UniqueFd OpenRegularFile(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return {};
    }
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for
    // a writer; the fstat below then refuses it before any read.
    UniqueFd fd = OpenLong(path, O_RDONLY | O_NONBLOCK);
    if (!fd) return {};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return {};
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return {};
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return {};
    return fd;
}

UniqueFd OpenParentFolder(const std::string& path, std::string* leaf) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        errno = EINVAL;
        return {};
    }
    std::string_view folder;
    if (slash == std::string::npos) {
        folder = ".";
    } else if (slash == 0) {
        folder = "/";
    } else {
        folder = std::string_view(path).substr(0, slash);
    }
    UniqueFd fd = OpenLong(folder, O_RDONLY | O_DIRECTORY);
    if (fd && leaf) *leaf = name;
    return fd;
}

UniqueFd OpenFolder(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return {};
    }
    return OpenLong(path, O_RDONLY | O_DIRECTORY);
}

}  // namespace peekar
