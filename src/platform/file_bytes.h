// FileBytes: the whole content of a regular file, read into memory at once
// for a decoder. The file is opened without blocking (only regular files are
// read). The buffer is a ZeroedBytes: a large file lands in fresh pages,
// on large pages where the system allows them, so reading it costs a few
// page faults rather than one per 4 KiB (about 50 ms for an 11 MB file on
// a virtual machine, against 6 ms). The bytes are a private copy: a file
// that another program shortens or rewrites while it is being decoded
// cannot pull pages away from under the decoder, as a mapping of the file
// could.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_span.h"
#include "platform/zeroed_bytes.h"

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
    ByteSpan bytes() const { return ByteSpan(m_data.data(), m_data.size()); }
    std::size_t size() const { return m_data.size(); }

private:
    Status m_status = Status::CannotOpen;
    ZeroedBytes m_data;
};

}  // namespace peekar
