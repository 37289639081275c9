/*
 * Serves bounded byte ranges: ReadInto checks the limit and the source's size before allocating,
 * then calls the virtual Read, which SpanSource answers by copying from its buffer.
 */
#include "codecs/icon_byte_source.h"

#include <cstring>

namespace peekar {

bool ByteSource::ReadInto(std::uint64_t offset, std::uint64_t count,
                          std::vector<std::uint8_t>& out, std::uint64_t limit) const {
    if (count > limit || !RangeFits(Size(), offset, count)) return false;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count));
    // An empty range succeeds without a Read; a failed one leaves out untouched.
    if (count != 0 && !Read(offset, buffer.size(), buffer.data())) return false;
    out = std::move(buffer);
    return true;
}

bool SpanSource::Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) const {
    if (!RangeFits(m_bytes.size(), offset, count)) return false;
    if (count != 0) std::memcpy(out, m_bytes.data() + offset, count);
    return true;
}

}  // namespace peekar
