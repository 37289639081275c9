#include "platform/folder_stack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace peekar {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// A regular file counts; so does a link that leads to one. Everything else,
// links to folders included, is skipped.
DirEntryType TypeThroughLink(int dirFd, const char* name) {
    struct stat st {};
    if (fstatat(dirFd, name, &st, 0) != 0) return DirEntryType::Skip;  // broken link
    return S_ISREG(st.st_mode) ? DirEntryType::File : DirEntryType::Skip;
}

DirEntryType TypeOfUnknown(int dirFd, const char* name) {
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DirEntryType::Skip;
    if (S_ISREG(st.st_mode)) return DirEntryType::File;
    if (S_ISDIR(st.st_mode)) return DirEntryType::Folder;
    if (S_ISLNK(st.st_mode)) return TypeThroughLink(dirFd, name);
    return DirEntryType::Skip;
}

int OpenFolderAt(int dirFd, const char* name, bool followLink) {
    int fd;
    do {
        fd = openat(dirFd, name, kFolderFlags | (followLink ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

DescriptorFolderStack::DescriptorFolderStack(std::size_t openLevels)
    : m_openLevels(openLevels < 2 ? 2 : openLevels) {}

DescriptorFolderStack::~DescriptorFolderStack() {
    for (Level& level : m_levels) Close(level);
}

void DescriptorFolderStack::Close(Level& level) {
    if (level.dir != nullptr)
        closedir(level.dir);
    else if (level.fd >= 0)
        close(level.fd);
    level.dir = nullptr;
    level.fd = -1;
}

void DescriptorFolderStack::Push(int fd, std::string_view name) {
    Level level;
    level.fd = fd;
    level.dir = fdopendir(fd);  // no stream: the folder reads as empty
    level.name.assign(name);
    m_levels.push_back(std::move(level));
    // Keep the number of descriptors bounded: the oldest open folder below
    // the start folder gives its descriptor back.
    if (m_levels.size() - m_firstOpen + 1 > m_openLevels) Park(m_levels[m_firstOpen++]);
}

void DescriptorFolderStack::Park(Level& level) {
    struct stat st {};
    if (fstat(level.fd, &st) == 0) {
        level.dev = st.st_dev;
        level.ino = st.st_ino;
    }
    Close(level);
}

bool DescriptorFolderStack::EnterStart(const std::string& folder) {
    for (Level& level : m_levels) Close(level);
    m_levels.clear();
    m_firstOpen = 1;
    UniqueFd fd = OpenFolder(folder.empty() ? std::string("/") : folder);
    if (!fd) return false;
    Push(fd.release(), folder);
    return true;
}

bool DescriptorFolderStack::Enter(std::string_view name) {
    if (m_levels.empty() || m_levels.back().fd < 0) return false;
    m_name.assign(name);
    // Not through a link: the entry was a real folder when it was listed,
    // and a link put in its place since is not followed either.
    const int fd = OpenFolderAt(m_levels.back().fd, m_name.c_str(), false);
    if (fd < 0) return false;
    Push(fd, name);
    return true;
}

void DescriptorFolderStack::Leave() {
    if (m_levels.empty()) return;
    Level child = std::move(m_levels.back());
    m_levels.pop_back();
    const std::size_t top = m_levels.size();
    if (top >= 2 && top - 1 < m_firstOpen) {
        Resume(top - 1, child.fd);
        m_firstOpen = top - 1;
    }
    Close(child);
}

void DescriptorFolderStack::Resume(std::size_t index, int childFd) {
    Level& level = m_levels[index];
    int fd = childFd >= 0 ? OpenFolderAt(childFd, "..", false) : -1;
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_dev != level.dev || st.st_ino != level.ino)) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) fd = ReopenByNames(index);
    level.fd = fd;  // -1: the folder is gone; its remaining subfolders give nothing
}

int DescriptorFolderStack::ReopenByNames(std::size_t index) const {
    int at = m_levels[0].fd;
    for (std::size_t i = 1; i <= index && at >= 0; ++i) {
        const int next = OpenFolderAt(at, m_levels[i].name.c_str(), false);
        if (at != m_levels[0].fd) close(at);
        at = next;
    }
    struct stat st {};
    if (at >= 0 && (fstat(at, &st) != 0 || st.st_dev != m_levels[index].dev ||
                    st.st_ino != m_levels[index].ino)) {
        close(at);
        at = -1;
    }
    return at;
}

bool DescriptorFolderStack::Next(std::string_view& name, DirEntryType& type) {
    if (m_levels.empty() || m_levels.back().dir == nullptr) return false;
    Level& level = m_levels.back();
    for (;;) {
        const dirent* e = readdir(level.dir);
        if (e == nullptr) return false;
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        name = n;
        switch (e->d_type) {
        case DT_REG: type = DirEntryType::File; break;
        case DT_DIR: type = DirEntryType::Folder; break;
        case DT_LNK: type = TypeThroughLink(level.fd, n); break;
        case DT_UNKNOWN: type = TypeOfUnknown(level.fd, n); break;
        default: type = DirEntryType::Skip; break;  // FIFO, socket, device
        }
        return true;
    }
}

UniqueFd DescriptorFolderStack::OpenFile(std::string_view name) {
    if (m_levels.empty() || m_levels.back().fd < 0) return {};
    m_name.assign(name);
    // O_NONBLOCK: a FIFO put here since the folder was read must not stop
    // the walk; the fstat then refuses anything but a regular file.
    UniqueFd fd;
    do {
        fd = UniqueFd(openat(m_levels.back().fd, m_name.c_str(),
                             O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    } while (!fd && errno == EINTR);
    struct stat st {};
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return fd;
}

}  // namespace peekar
