// FileSource: random access to the bytes of an open regular file, read in
// small bounded pieces with pread, for the icon and program-resource readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "codecs/icon_byte_source.h"
#include "platform/file_open.h"

namespace peekar {

class FileSource final : public ByteSource {
public:
    // Null when the path cannot be opened for reading or is not a regular file
    // (opened without blocking: a FIFO is refused, never waited on).
    static std::unique_ptr<FileSource> Open(const std::string& path);
    // Takes over an open descriptor; null when it is not a regular file.
    static std::unique_ptr<FileSource> Adopt(UniqueFd fd);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t Size() const override { return m_size; }
    bool Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) const override;

private:
    FileSource(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    int m_fd;
    std::uint64_t m_size;
};

}  // namespace peekar
