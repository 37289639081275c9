// Random access to the bytes of a file or of a buffer, read in small bounded
// pieces, so that a reader can look at headers and directories without
// loading a whole program file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codecs/byte_reader.h"
#include "platform/file_open.h"

namespace peekar {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies [offset, offset + count) to out; false (out untouched) when the
    // range is not wholly inside the source or cannot be read.
    virtual bool Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) const = 0;

    // Reads [offset, offset + count) into out, refusing ranges over `limit`.
    bool ReadInto(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& out,
                  std::uint64_t limit) const;
};

class SpanSource final : public ByteSource {
public:
    explicit SpanSource(ByteSpan bytes) : m_bytes(bytes) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) const override;

private:
    ByteSpan m_bytes;
};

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
