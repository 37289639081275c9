// Writing a file whole or not at all, with the rules a shell redirection
// keeps for what already stands at the path.
//
// - Nothing there, or a regular file: the bytes go to a new temporary file
//   in the target's folder, which is then renamed over the target. A failed
//   write (a full disk, a file-size limit, a read-only folder) removes the
//   temporary file and leaves any old file as it was; a reader never sees a
//   half-written file. A replaced file keeps its permission bits (and its
//   owner and group where the caller may set them); a new one gets 0666
//   less the umask. The new bytes reach the disk before the rename, so that
//   a crash cannot leave an empty file where a good one was.
// - A regular file the caller may not write is refused (EACCES), not
//   replaced, even when the folder would allow the rename.
// - A symbolic link is followed (through any number of links, up to the
//   system's limit) and the file it points to is replaced as above, in that
//   file's folder; the link stays. A link that points nowhere creates the
//   file it names.
// - A character device or a FIFO is written straight into, as `cmd > path`
//   would; it is never renamed over. A FIFO that nobody reads fails at once
//   (ENXIO) instead of waiting. A block device or a socket is refused
//   (EINVAL); a folder is refused (EISDIR).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/byte_span.h"
#include "platform/file_open.h"

namespace peekar {

// One file being written. Open, write, then Commit; a file that is not
// committed (destroyed or abandoned first) leaves the target as it was and
// no temporary file behind.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { Abandon(); }

    // False (errno set) when `path` cannot be written under the rules above.
    bool Open(const std::string& path);

    // Appends bytes. False (errno set) on failure; the file is then
    // abandoned by Commit.
    bool Write(ByteSpan bytes);

    // Writes bytes at `offset` from the start, for writers that fill a file
    // out of order. Only when Seekable(); the file's length grows to cover
    // what was written.
    bool WriteAt(std::uint64_t offset, ByteSpan bytes);

    // Appends `length` bytes of the regular file `from`, read from `offset`
    // on. The kernel copies them (copy_file_range: no copy in this process,
    // and a file system that shares blocks shares them); where it cannot (a
    // FIFO or device target, another kind of file system) they go through
    // one buffer of 1 MiB. False (errno set) on failure, also when `from`
    // ends early (EIO); the file is then abandoned by Commit.
    bool CopyFrom(int from, std::uint64_t offset, std::uint64_t length);

    // True when the file is a new temporary file (WriteAt works); false for
    // a device or a FIFO written straight into.
    bool Seekable() const { return m_replacing; }

    // Makes the written bytes the target's. False (errno set) when a write
    // failed or the file could not be put in place; the old file stays.
    bool Commit();

    // Gives up: the temporary file is removed, the target stays as it was.
    void Abandon();

private:
    // False (errno set) when a write failed before or nothing is open.
    bool Writable() const;

    UniqueFd m_folder;
    UniqueFd m_out;
    std::string m_leaf;
    std::string m_temporary;
    bool m_replacing = false;  // writing a temporary file to rename over m_leaf
    bool m_existed = false;    // a regular file stood at m_leaf
    int m_error = 0;           // the first failed write's errno
    mode_t m_oldMode = 0;      // of the regular file replaced
    uid_t m_oldOwner = 0;
    gid_t m_oldGroup = 0;
};

// Writes the parts one after another as the whole content of `path`. False
// (errno set) when the file could not be written; `path` is then untouched.
bool ReplaceFile(const std::string& path, std::initializer_list<ByteSpan> parts);

}  // namespace peekar
