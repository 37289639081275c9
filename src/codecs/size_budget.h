// Checked size arithmetic and the memory budget for decoded pictures.
// A header's numbers never drive an unchecked allocation: every buffer
// size derived from input goes through CheckedSize first, and anything over
// the budget is refused with the decoder's "no memory" result.
#pragma once

#include <cstdint>
#include <optional>

namespace peekar {

// Largest single buffer any decoder may allocate for pixels (bytes).
inline constexpr std::uint64_t kPictureBudgetBytes = 512ull * 1024 * 1024;

// Largest file a decoder reads into memory at once (bytes).
inline constexpr std::uint64_t kFileBudgetBytes = 1024ull * 1024 * 1024;

// a * b + c, or nothing when the result overflows 64 bits or exceeds `limit`.
inline std::optional<std::uint64_t> CheckedSize(std::uint64_t a, std::uint64_t b,
                                                std::uint64_t c = 0,
                                                std::uint64_t limit = kPictureBudgetBytes) {
    if (a != 0 && b > (UINT64_MAX - c) / a) return std::nullopt;
    const std::uint64_t r = a * b + c;
    if (r > limit) return std::nullopt;
    return r;
}

}  // namespace peekar
