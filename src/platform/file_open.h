// Opening files and folders by path without ever blocking on what a path
// names, at any path length.
//
// A search can list a name that is a FIFO, a socket or a device; opening
// such a name for reading can block for ever. Every reader therefore opens
// with O_NONBLOCK, checks with fstat that it holds a regular file, and only
// then reads. Paths longer than the system limit (a folder tree thousands of
// levels deep) are opened through a chain of directory descriptors, each
// step well under the limit, so whatever the search lists can be read,
// written and deleted.
#pragma once

#include <string>
#include <string_view>

namespace peekar {

// A file descriptor that closes itself; -1 when empty.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

// Opens `path` for reading when it names a regular file, directly or through
// symbolic links; the descriptor returned blocks as usual for reads. Anything
// else (FIFO, socket, device, folder, missing) gives an empty descriptor
// with errno set (EINVAL when the path names something that is not a
// regular file). Never waits for a writer.
UniqueFd OpenRegularFile(const std::string& path);

// Opens the folder that holds the last component of `path` (a descriptor
// usable with openat, renameat, unlinkat) and sets `leaf` to that last
// component. Empty (errno set) when the folder cannot be opened or the path
// has no last component ("/", "", a trailing "/").
UniqueFd OpenParentFolder(const std::string& path, std::string* leaf);

// Opens a folder for reading its entries (O_RDONLY | O_DIRECTORY), following
// links, at any path length.
UniqueFd OpenFolder(const std::string& path);

}  // namespace peekar
