// FileBytes: the whole content of a regular file, read into memory at once
// for a decoder. The file is opened without blocking (only regular files are
// read) and read into a buffer that is not cleared first, so each byte is
// written once. The bytes are a private copy: a file that another program
// shortens or rewrites while it is being decoded cannot pull pages away
// from under the decoder, as a mapping of the file could.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "codecs/byte_reader.h"

namespace peekar {

class FileBytes {
public:
    enum class Status {
        Ok,
        CannotOpen,  // missing, unreadable, not a regular file, or a read error
        TooLarge,    // longer than the limit the caller gave
        NoMemory,    // the buffer could not be had
    };

    // Reads the file at `path`, refusing files longer than `limit` bytes.
    static FileBytes Read(const std::string& path, std::uint64_t limit);

    Status status() const { return m_status; }
    bool ok() const { return m_status == Status::Ok; }
    ByteSpan bytes() const { return ByteSpan(m_data.get(), m_size); }
    std::size_t size() const { return m_size; }

private:
    Status m_status = Status::CannotOpen;
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size = 0;
};

}  // namespace peekar
