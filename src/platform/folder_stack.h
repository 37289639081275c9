// Reading a folder tree one folder at a time, the stand-in for
// FindFirstFile/FindNextFile. Folders are opened in stack order: the start
// folder by its path, then each subfolder by name relative to the folder
// above it, through directory descriptors (openat, fdopendir). No path is
// ever handed to the system beyond the start folder's, so depth is limited
// only by memory.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

#include "platform/file_open.h"

namespace peekar {

// What a folder entry is, as far as a search cares.
enum class DirEntryType {
    File,    // a regular file, directly or through a symbolic link
    Folder,  // a folder (never a symbolic link to one)
    Skip,    // anything else: a link to a folder, a broken link, a FIFO,
             // a socket, a device, an entry that vanished
};

// The folders from the start folder down to the current one.
class FolderStack {
public:
    virtual ~FolderStack() = default;
    // Opens the start folder (a full path) as the only, current folder;
    // false when it cannot be read.
    virtual bool EnterStart(const std::string& folder) = 0;
    // Opens subfolder `name` of the current folder and makes it current;
    // false (the current folder stays) when it cannot be read.
    virtual bool Enter(std::string_view name) = 0;
    // Closes the current folder; the one above it becomes current again.
    virtual void Leave() = 0;
    // The next entry of the current folder other than "." and "..", in the
    // order the file system gives them; false at the end. Called only
    // between entering a folder and entering its first subfolder. `name`
    // stays valid until the next call.
    virtual bool Next(std::string_view& name, DirEntryType& type) = 0;
    // Opens file `name` of the current folder for reading, without waiting
    // for a writer; empty unless it is a regular file.
    virtual UniqueFd OpenFile(std::string_view name) = 0;
};

// The real file system. At most `openLevels` folders hold a descriptor at
// once (the start folder always does); a folder further up gives its
// descriptor back while the walk is below it and gets one again through
// ".." of the folder it returns from, checked by device and inode (or, if
// that folder was moved meanwhile, by its names from the start folder).
class DescriptorFolderStack final : public FolderStack {
public:
    explicit DescriptorFolderStack(std::size_t openLevels = 64);
    ~DescriptorFolderStack() override;
    DescriptorFolderStack(const DescriptorFolderStack&) = delete;
    DescriptorFolderStack& operator=(const DescriptorFolderStack&) = delete;

    bool EnterStart(const std::string& folder) override;
    bool Enter(std::string_view name) override;
    void Leave() override;
    bool Next(std::string_view& name, DirEntryType& type) override;
    UniqueFd OpenFile(std::string_view name) override;

private:
    struct Level {
        DIR* dir = nullptr;  // owns fd while the folder has a stream
        int fd = -1;         // -1 while parked, or when the folder was lost
        dev_t dev = 0;       // identity, recorded when parked
        ino_t ino = 0;
        std::string name;    // relative to the level above (the path for the start)
    };

    void Push(int fd, std::string_view name);
    static void Close(Level& level);
    void Park(Level& level);
    void Resume(std::size_t index, int childFd);
    int ReopenByNames(std::size_t index) const;

    std::size_t m_openLevels;
    std::vector<Level> m_levels;
    std::size_t m_firstOpen = 1;  // levels 1 .. m_firstOpen-1 are parked
    std::string m_name;           // NUL-terminated copy of a name for openat
};

}  // namespace peekar
