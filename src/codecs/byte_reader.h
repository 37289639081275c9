// Bounded reading of little- and big-endian numbers from a byte span.
// Every read is checked against the end of the span; a read past it
// yields false (or 0 from the unchecked-result helpers) and never touches
// memory outside the span.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_span.h"

namespace peekar {

// True when [offset, offset + count) lies inside a span of `size` bytes,
// without overflow for any offset and count.
constexpr bool RangeFits(std::size_t size, std::uint64_t offset, std::uint64_t count) {
    return offset <= size && count <= size - offset;
}

inline std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t Be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline void PutLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Checked reads at an absolute offset: false when the bytes are not there.
inline bool ReadLe16(ByteSpan s, std::uint64_t off, std::uint16_t& out) {
    if (!RangeFits(s.size(), off, 2)) return false;
    out = Le16(s.data() + off);
    return true;
}
inline bool ReadLe32(ByteSpan s, std::uint64_t off, std::uint32_t& out) {
    if (!RangeFits(s.size(), off, 4)) return false;
    out = Le32(s.data() + off);
    return true;
}
inline bool ReadBe16(ByteSpan s, std::uint64_t off, std::uint16_t& out) {
    if (!RangeFits(s.size(), off, 2)) return false;
    out = Be16(s.data() + off);
    return true;
}

}  // namespace peekar
