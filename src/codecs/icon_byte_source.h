// Random access to bytes read in small bounded pieces, so that a reader can
// look at headers and directories without loading a whole program file: the
// bytes of a buffer here, those of an open file in files/file_source.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/byte_reader.h"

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

}  // namespace peekar
