// ByteSpan: read-only bytes in memory, what files are read into and written
// from, and what every format reader takes.
#pragma once

#include <cstdint>
#include <span>

namespace peekar {

using ByteSpan = std::span<const std::uint8_t>;

}  // namespace peekar
